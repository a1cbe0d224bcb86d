// The single first-in-first-out queue of commands waiting for the modem's polls, and its indicator.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class LinkLog;
class LinkPort;

// One command waiting to be sent: its frame's Length (1 + payload bytes), Type and payload.
#pragma pack(push, 1)
struct QueuedCommand {
    std::uint8_t Length;
    std::uint8_t Type;
    std::uint8_t Payload[251];
};
#pragma pack(pop)
static_assert(sizeof(QueuedCommand) == 253);

// A command's Length is at most 250, so its payload is at most 249 bytes.
inline constexpr int MaxCommandLength = 250;
inline constexpr int MaxCommandPayload = MaxCommandLength - 1;

class CommandQueue {
public:
    CommandQueue(LinkLog& log, LinkPort& port) : log_(log), port_(port) {}
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Appends a copy of the command and fills the bar. A Length of 0 or above 250 cannot be framed as a
    // command: it is refused with a log line and nothing is queued; returns false then. The tag is the
    // pusher's own note of what the reply means; it never goes on the wire.
    bool PushCommand(std::uint8_t Type, const std::uint8_t* Data, std::uint8_t Length, std::uint8_t tag = 0);
    // The same with the Length taken from the payload, so that no caller counts the Type byte itself.
    bool PushCommand(std::uint8_t Type, std::span<const std::uint8_t> payload, std::uint8_t tag = 0);
    // A command built beforehand (an upload's AddFile and data blocks), as it was built.
    bool PushCommand(const QueuedCommand& command, std::uint8_t tag = 0) {
        return PushCommand(command.Type, command.Payload, command.Length, tag);
    }
    // Retires the head. The job that queued it decides what an empty queue means.
    void CompleteHeadCommand();
    // Drops every command ("Очередь команд очищена!" when there were any); the bar's maximum stays.
    // True when something was dropped.
    bool ClearQueue();
    // Sends the head as one frame; the head stays until its reply retires it.
    void SendHeadCommand();

    bool empty() const { return head_ == items_.size(); }
    int size() const { return static_cast<int>(items_.size() - head_); }
    // Element i counted from the head; i < size().
    const QueuedCommand& at(int i) const { return items_[head_ + static_cast<std::size_t>(i)].command; }
    const QueuedCommand& head() const { return at(0); }
    std::uint8_t headTag() const { return items_[head_].tag; }
    // Tells heads apart over time: it grows by one with every command that leaves, retired or dropped, so
    // it names the present head (or the next command pushed onto an empty queue).
    std::uint64_t headSeq() const { return departed_; }

    // A run of pushes made in one go (a firmware job's 4,097 commands, a file list's 257): the indicator
    // is told the run's end once, when the last run closes. Nothing is painted between the pushes of a
    // run, so nobody could see the steps; telling each of them costs the poll that waits behind the run.
    class PushRun {
    public:
        explicit PushRun(CommandQueue& queue) : queue_(queue) { ++queue_.pushRuns_; }
        ~PushRun() { queue_.EndPushRun(); }
        PushRun(const PushRun&) = delete;
        PushRun& operator=(const PushRun&) = delete;

    private:
        CommandQueue& queue_;
    };

    // Room for the longest job (the session takes it before its first firmware job): growing by doubling
    // while a firmware job is queued touches twice the memory and keeps the modem's first Poll waiting.
    // Untouched room costs no memory.
    void ReserveForLongestJob() { items_.reserve(LongestJob); }

private:
    // A firmware job: two passes of 2048 blocks, then a refresh of a full store of 255 files.
    static constexpr std::size_t LongestJob = 2 * 2048 + 1 + 255 + 2;

    void EndPushRun();

    LinkLog& log_;
    LinkPort& port_;
    int pushRuns_ = 0;         // open push runs
    bool pushedInRun_ = false; // a push since the outermost run opened
    struct Item {
        QueuedCommand command;
        std::uint8_t tag;
    };
    // Retiring only advances head_, so a 4097-command firmware job never moves the queue per reply;
    // the retired front is dropped in bulk when the queue empties or when it outweighs the rest.
    std::vector<Item> items_;
    std::size_t head_ = 0;
    std::uint64_t departed_ = 0;
};
