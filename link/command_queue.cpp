// Command queue operations and the building of the outgoing frame.
#include "link/command_queue.h"

#include "link/frame.h"
#include "link/link_client.h"

#include <cstring>

bool CommandQueue::PushCommand(std::uint8_t Type, const std::uint8_t* Data, std::uint8_t Length) {
    if (Length == 0 || Length > MaxCommandLength) {
        client_.AddLog(QStringLiteral("Неверная длина команды %1, команда не поставлена в очередь!").arg(Length));
        return false;
    }
    if (head_ > 0 && head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    QueuedCommand& cmd = items_.emplace_back();
    cmd.Length = Length;
    cmd.Type = Type;
    if (Length > 1)
        std::memcpy(cmd.Payload, Data, Length - 1u);
    const int count = size();
    client_.SetQueueMaximum(count);
    client_.SetQueuePosition(count);
    return true;
}

void CommandQueue::CompleteHeadCommand() {
    if (empty()) {
        client_.SetQueuePosition(0);
        return;
    }
    ++head_;
    if (empty()) {
        items_.clear();
        head_ = 0;
        client_.AddLog(QStringLiteral("Операция успешно завершена."));
        port_.CloseLink();
    }
    client_.SetQueuePosition(size());
}

void CommandQueue::ClearQueue() {
    if (!empty()) {
        items_.clear();
        head_ = 0;
        client_.AddLog(QStringLiteral("Очередь команд очищена!"));
    }
    client_.SetQueuePosition(0);
}

void CommandQueue::SendHeadCommand() {
    if (empty())
        return;
    const QueuedCommand& cmd = head();
    std::uint8_t frame[256];
    std::memcpy(frame, Signature.data(), Signature.size());
    std::memcpy(frame + 4, &cmd.Length, cmd.Length + 1u);
    frame[cmd.Length + 5] = FrameChecksum(frame);
    // A frame the port did not take goes out again at the next poll.
    port_.WritePort(frame, cmd.Length + FrameOverhead);
}
