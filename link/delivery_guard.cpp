// The guard's rules. The modem carries out every intact frame it receives, in order, and answers each
// command once; the line keeps order both ways. So the reply to a frame settles every frame sent before
// it, whatever polls came in between. Pacing decides when something more goes out; attribution decides,
// from replies alone, what the modem did.
#include "link/delivery_guard.h"

#include "link/command_queue.h"
#include "link/frame.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/log_categories.h"
#include "link/message_types.h"
#include "link/wire_bytes.h"

#include <algorithm>
#include <array>

namespace {

// Reads that the modem always answers and that change nothing, in the order they are tried as barriers.
// Copies of one barrier may be in flight together: any of their replies settles what went before.
constexpr std::array<MsgType, 3> BarrierTypes{MsgType::GetFileCount, MsgType::GetFreeSpace,
                                              MsgType::ReadConstants};
static_assert(FindMessageType(TypeCode(MsgType::GetFileCount))->effect == Effect::Reads);
static_assert(FindMessageType(TypeCode(MsgType::GetFreeSpace))->effect == Effect::Reads);
static_assert(FindMessageType(TypeCode(MsgType::ReadConstants))->effect == Effect::Reads);

// The key a frame's reply will carry: payload byte 0 for a keyed type, else -1.
int KeyOf(std::uint8_t type, const std::uint8_t* payload, int payloadSize) {
    return IsKeyed(type) && payloadSize > 0 ? payload[0] : -1;
}

} // namespace

bool DeliveryGuard::HeadSent() const {
    return !queue_.empty() && headSeq_ == queue_.headSeq() && headSent_;
}

void DeliveryGuard::SyncHead() {
    const std::optional<std::uint64_t> seq = queue_.empty() ? std::nullopt : std::optional(queue_.headSeq());
    if (seq == headSeq_)
        return;
    headSeq_ = seq;
    headSent_ = false;
    resendAllowed_ = false;
    round_ = 0;
    baseline_.reset();
    headSinceMs_.reset();
}

bool DeliveryGuard::OnPoll(std::int64_t nowMs) {
    if (pollPending_)
        ++counters_.stalePolls; // an older poll of the same chunk
    pollPending_ = true;
    pollHead_ = queue_.empty() ? std::nullopt : std::optional(queue_.headSeq());
    SyncHead();
    // The clock runs from the first poll that finds the head waiting, not from its first frame: a head
    // for which nothing could be sent would otherwise wait for ever.
    if (headSeq_ && !headSinceMs_)
        headSinceMs_ = nowMs;
    return headSinceMs_ && nowMs - *headSinceMs_ >= UnansweredMs;
}

void DeliveryGuard::AskIdentity() {
    identityAsked_ = true;
    ++identitySeq_;
    headSinceMs_.reset();
}

std::optional<DeliveryGuard::Purpose> DeliveryGuard::OnReply(std::uint8_t type, ReplyPayload payload) {
    // A poll before a reply in the same chunk was sent before the modem took our last frame.
    if (pollPending_) {
        ++counters_.stalePolls;
        pollPending_ = false;
    }
    quietChunks_ = 0;
    const bool keyed = IsKeyed(type);
    if (keyed && payload.empty())
        return std::nullopt; // names nothing, so proves nothing
    const int key = keyed ? payload[0] : -1;
    const auto matches = [&](const SentFrame& f) { return f.type == type && f.key == key; };
    const auto oldest = std::find_if(unsettled_.begin(), unsettled_.end(), matches);
    if (oldest == unsettled_.end())
        return std::nullopt;
    const Purpose purpose = oldest->purpose;
    // Whichever copy this answers, every frame sent before the oldest copy has been carried out or lost,
    // and its reply has come or never will.
    std::vector<std::uint64_t> gone;
    for (auto it = unsettled_.begin(); it != oldest; ++it)
        gone.push_back(it->serial);
    gone.push_back(oldest->serial);
    // Copies still on their way are no longer awaited: the purpose has its answer.
    for (const SentFrame& f : unsettled_)
        if (matches(f))
            gone.push_back(f.serial);
    unsettled_.erase(unsettled_.begin(), std::next(oldest));
    std::erase_if(expected_,
                  [&](std::uint64_t s) { return std::find(gone.begin(), gone.end(), s) != gone.end(); });
    return purpose;
}

void DeliveryGuard::EndOfChunk(std::int64_t nowMs) {
    if (!pollPending_)
        return;
    pollPending_ = false;
    // A poll is answered with the head as it stood when it arrived; what a handler queued since goes out
    // at a later poll.
    if (!pollHead_ || queue_.empty() || *pollHead_ != queue_.headSeq())
        return;
    if (!expected_.empty()) {
        if (++quietChunks_ < 2) {
            ++counters_.stalePolls; // it may have crossed our frame on the line
            return;
        }
        // Two polls and no reply: perhaps lost, perhaps only late. Something more goes out; what the
        // modem did is left to the replies.
        expected_.clear();
    }
    SendNext(nowMs);
}

void DeliveryGuard::SendNext(std::int64_t nowMs) {
    SyncHead();
    if (identityAsked_) {
        // Not even a copy of a frame already sent: it would reach whatever panel now answers.
        SendIdentityRead(nowMs);
        return;
    }
    const QueuedCommand& head = queue_.head();
    const int key = KeyOf(head.Type, head.Payload, head.Length - 1);
    const Purpose command{Purpose::Command, *headSeq_};
    if (!headSent_ || resendAllowed_) {
        // A frame that a reply could confuse with this one must be settled first.
        if (Blocked(head.Type, key, command)) {
            SendBarrier({Purpose::Clear, *headSeq_}, nowMs);
            return;
        }
        if (resendAllowed_) {
            ++counters_.resends;
            qCDebug(lcLink) << "head of type" << int(head.Type)
                            << "sent again: its earlier copies are settled";
            ++round_;
            resendAllowed_ = false;
        }
        SendHead(nowMs);
        return;
    }
    // Sent and unanswered. A copy of an idempotent command may join the first: a reply to either
    // answers it. A file command is never sent again before a count shows it was not carried out.
    if (IsIdempotent(head.Type) && !Blocked(head.Type, key, command)) {
        ++counters_.resends;
        qCDebug(lcLink) << "idempotent head of type" << int(head.Type) << "sent again, unanswered";
        SendHead(nowMs);
        return;
    }
    SendBarrier({Purpose::Check, *headSeq_, round_}, nowMs);
}

void DeliveryGuard::SendHead(std::int64_t nowMs) {
    const QueuedCommand& head = queue_.head();
    if (!headSent_) {
        ++counters_.commandsSent;
        if (!IsIdempotent(head.Type))
            baseline_ = fileCount_;
    }
    headSent_ = true;
    queue_.SendHeadCommand();
    Record(head.Type, KeyOf(head.Type, head.Payload, head.Length - 1), {Purpose::Command, *headSeq_}, nowMs);
}

bool DeliveryGuard::SendRead(MsgType t, Purpose purpose, std::int64_t nowMs) {
    const std::uint8_t type = TypeCode(t);
    std::uint8_t payload[3 + 27] = {};
    int size = 0;
    if (t == MsgType::ReadConstants)
        size = WriteBlockPayload(payload, 0, 27, std::array<std::uint8_t, 27>{});
    const int key = KeyOf(type, payload, size);
    if (Blocked(type, key, purpose))
        return false;
    std::uint8_t frame[MaxFrameSize];
    port_.WritePort(frame, BuildFrame(type, {payload, std::size_t(size)}, frame));
    Record(type, key, purpose, nowMs);
    return true;
}

void DeliveryGuard::SendBarrier(Purpose purpose, std::int64_t nowMs) {
    for (MsgType t : BarrierTypes) {
        // Only a count can judge a file command; another read only clears the way for one.
        if (!SendRead(t, purpose, nowMs))
            continue;
        if (t == MsgType::GetFileCount && purpose.kind == Purpose::Check)
            ++counters_.storeChecks;
        else
            ++counters_.barriers;
        return;
    }
    // Every read is held by frames of other purposes whose replies may never come (a modem that answered
    // nothing for several jobs); waiting for them would wait for ever. A copy of the newest of them goes out
    // under that frame's own purpose. A reply to it is taken for the oldest unsettled frame of its kind, so
    // it settles everything sent up to that one; once the newest held read is the oldest of its kind, that
    // is every held read but the copy, and the other reads are free again. (A copy of the oldest would
    // settle only itself each time, and the way would never clear.)
    const auto newest = std::find_if(unsettled_.rbegin(), unsettled_.rend(), [](const SentFrame& f) {
        return std::any_of(BarrierTypes.begin(), BarrierTypes.end(), [&](MsgType t) {
            return f.type == TypeCode(t) && f.key == (t == MsgType::ReadConstants ? 0 : -1);
        });
    });
    if (newest == unsettled_.rend())
        return; // cannot be: some frame holds each read
    if (SendRead(static_cast<MsgType>(newest->type), newest->purpose, nowMs))
        ++counters_.barriers;
}

void DeliveryGuard::SendIdentityRead(std::int64_t nowMs) {
    const Purpose identity{Purpose::Identity, identitySeq_};
    if (SendRead(MsgType::ReadConstants, identity, nowMs)) {
        ++counters_.identityChecks;
        return;
    }
    // A ReadConstants of another purpose is unsettled: its reply could pass for the check's.
    SendBarrier(identity, nowMs);
}

void DeliveryGuard::Record(std::uint8_t type, int key, Purpose purpose, std::int64_t nowMs) {
    const std::uint64_t serial = nextSerial_++;
    unsettled_.push_back({serial, type, key, purpose});
    expected_.push_back(serial);
    quietChunks_ = 0;
    if (!headSinceMs_)
        headSinceMs_ = nowMs;
}

bool DeliveryGuard::Blocked(std::uint8_t type, int key, Purpose purpose) const {
    return std::any_of(unsettled_.begin(), unsettled_.end(), [&](const SentFrame& f) {
        return f.type == type && f.key == key && !(f.purpose == purpose);
    });
}

void DeliveryGuard::PortClosed() {
    pollPending_ = false;
    pollHead_.reset();
    expected_.clear();
    quietChunks_ = 0;
}

DeliveryGuard::Verdict DeliveryGuard::Judge(const Purpose& check, std::optional<int> count) {
    SyncHead();
    if (check.kind != Purpose::Check || !headSeq_ || check.seq != *headSeq_ || check.round != round_ ||
        !headSent_ || resendAllowed_)
        return Verdict::Nothing;
    // The check was sent after every copy of the head and its reply came: none of them can still be
    // carried out, and none of their replies came before it (or the head would have been retired).
    const std::uint8_t type = queue_.head().Type;
    if (IsIdempotent(type)) {
        resendAllowed_ = true;
        return Verdict::Settled;
    }
    if (!count)
        return Verdict::Nothing; // settled, but only a count can tell; the next check asks for one
    fileCount_ = *count;
    if (baseline_ && *count == *baseline_) {
        resendAllowed_ = true;
        return Verdict::NotDone;
    }
    if (baseline_ && *count == *baseline_ + FileCountStep(type)) {
        fileCount_ = *baseline_; // accepting the command adds its step, as its own reply would have
        return Verdict::Done;
    }
    return Verdict::Unknown;
}
