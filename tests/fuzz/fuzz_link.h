// The receive path as the program wires it: scanner, dispatcher and queue, with handlers that queue the
// same follow-ups the window does, so fuzzed replies drive the queue through its real transitions.
#pragma once

#include "device/constants.h"
#include "device/firmware.h"
#include "filestore/file_list.h"
#include "link/command_queue.h"
#include "link/link_client.h"
#include "link/message_types.h"
#include "link/reply_dispatcher.h"
#include "link/rx_scanner.h"

#include <cstdint>
#include <cstdlib>

class FuzzLink final : public LinkClient, public LinkPort {
public:
    CommandQueue queue{*this, *this};
    ReplyDispatcher dispatcher{queue, *this, *this};
    RxScanner scanner{dispatcher};

    void receive(const std::uint8_t* data, std::size_t size) { scanner.Receive(data, size); }

    void push(MsgType type, const std::uint8_t* data = nullptr, std::uint8_t payloadSize = 0) {
        queue.PushCommand(TypeCode(type), data, static_cast<std::uint8_t>(payloadSize + 1));
    }

    void AddLog(const QString&) override {}
    void SetQueueMaximum(int maximum) override { check(maximum >= 0); }
    void SetQueuePosition(int position) override { check(position == queue.size() || position == 0); }
    void ToolButton1Click() override { RequestStatus(); }
    void RequestStatus() override { push(MsgType::GetFileCount); }
    void OnFileCountReply(ReplyPayload p) override {
        const std::optional<std::uint8_t> count = ParseFileCountReply(p);
        if (!count)
            return;
        const int n = *count;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t index = static_cast<std::uint8_t>(i);
            push(MsgType::GetFileInfo, &index, 1);
        }
        push(MsgType::GetFreeSpace);
        const std::uint8_t constants[30] = {0, 0, 27};
        push(MsgType::ReadConstants, constants, 30);
    }
    void OnFileInfoReply(ReplyPayload p) override {
        touch(p);
        if (const std::optional<FileInfo> info = ParseFileInfoReply(p))
            check(info->Name.size() <= int(p.size()) - 7);
    }
    void OnFreeSpaceReply(ReplyPayload p) override { check(ParseFreeSpaceReply(p).has_value() == (p.size() >= 2)); }
    void OnVerifyReply(ReplyPayload p) override {
        if (IsVerifyFailure(p))
            queue.ClearQueue();
    }
    void OnReadConstantsReply(ReplyPayload p) override {
        touch(p);
        if (const std::optional<ConstantsValues> values = ParseConstantsReply(p))
            check(values->Identifier.size() <= ConstantsIdentifierMax);
        queue.ClearQueue();
    }
    bool WritePort(const std::uint8_t* data, int count) override {
        check(count >= 7 && count <= 256 && data[4] + 6 == count);
        return true;
    }
    void CloseLink() override { queue.ClearQueue(); }
    void RestartWatchdog() override {}

private:
    static void check(bool ok) {
        if (!ok)
            std::abort();
    }
    // Reads every byte the handler is given, so an out-of-range span shows under AddressSanitizer.
    static void touch(ReplyPayload p) {
        volatile unsigned sum = 0;
        for (std::uint8_t b : p)
            sum = sum + b;
    }
};
