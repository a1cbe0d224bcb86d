// Command queue operations and the building of the outgoing frame.
#include "link/command_queue.h"

#include "link/frame.h"
#include "link/link_hooks.h"
#include "texts/link_texts.h"

#include <algorithm>
#include <cstring>

// Keeps outgoing commands in order, with head_ marking the oldest one still waiting. Pushing
// appends a command, sending writes the head to the port but leaves it queued, and completing it
// moves head_ on, so a command can be sent repeatedly until it is completed. Completed and cleared
// commands both add to departed_.
bool CommandQueue::PushCommand(std::uint8_t Type, const std::uint8_t* Data, std::uint8_t Length,
                               std::uint8_t tag) {
    if (Length == 0 || Length > MaxCommandLength) {
        log_.AddLog(Texts::BadCommandLength(Length));
        return false;
    }
    // Finished entries are dropped once they make up half the list, so no more entries are moved
    // than removed: with 10 entries and head_ at 5, 5 go and 5 shift.
    if (head_ > 0 && head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    Item& item = items_.emplace_back();
    item.tag = tag;
    QueuedCommand& cmd = item.command;
    cmd.Length = Length;
    cmd.Type = Type;
    // A Length of 1 means no payload, and Data may then be null.
    if (Length > 1)
        std::memcpy(cmd.Payload, Data, Length - 1u);
    if (pushRuns_ > 0) {
        pushedInRun_ = true;
        return true;
    }
    const int count = size();
    log_.SetQueueMaximum(count);
    log_.SetQueuePosition(count);
    return true;
}

bool CommandQueue::PushCommand(std::uint8_t Type, std::span<const std::uint8_t> payload, std::uint8_t tag) {
    // Checked before the narrowing below, where 255 payload bytes plus the type would wrap to 0.
    if (payload.size() > std::size_t(MaxCommandPayload)) {
        log_.AddLog(Texts::BadCommandLength(int(std::min<std::size_t>(payload.size() + 1, 0xFFFF))));
        return false;
    }
    return PushCommand(Type, payload.data(), static_cast<std::uint8_t>(payload.size() + 1), tag);
}

void CommandQueue::EndPushRun() {
    // Runs may nest; only the end of the outermost one reports, and only if something was pushed.
    if (--pushRuns_ > 0 || !pushedInRun_)
        return;
    pushedInRun_ = false;
    const int count = size();
    log_.SetQueueMaximum(count);
    log_.SetQueuePosition(count);
}

void CommandQueue::CompleteHeadCommand() {
    if (empty()) {
        log_.SetQueuePosition(0);
        return;
    }
    ++head_;
    ++departed_;
    if (empty()) {
        items_.clear();
        head_ = 0;
    }
    log_.SetQueuePosition(size());
}

bool CommandQueue::ClearQueue() {
    const bool dropped = !empty();
    if (dropped) {
        departed_ += static_cast<std::uint64_t>(size());
        items_.clear();
        head_ = 0;
        log_.AddLog(Texts::QueueCleared());
    }
    log_.SetQueuePosition(0);
    return dropped;
}

void CommandQueue::SendHeadCommand() {
    if (empty())
        return;
    const QueuedCommand& cmd = head();
    std::uint8_t frame[MaxFrameSize];
    const int size = BuildFrame(cmd.Type, {cmd.Payload, cmd.Length - 1u}, frame);
    // A frame the port did not take goes out again at a later poll.
    port_.WritePort(frame, size);
}
