// The message types of the link, and the one table of what is known about each: its name, who sends it,
// what names the request a reply answers, whether carrying it out twice is harmless, and how it changes
// the number of stored files. The dispatcher, the delivery rules and the simulated modem all read it.
#pragma once

#include <array>
#include <cstdint>

enum class MsgType : std::uint8_t {
    Poll = 0x00,          // modem -> host, answered with the head command
    WriteProgram = 0x01,  // firmware block
    VerifyProgram = 0x02, // firmware block, compared by the modem
    WriteConstants = 0x03,
    VerifyConstants = 0x04,
    ReadConstants = 0x05,
    GetFileCount = 0x10,
    GetFileInfo = 0x11,
    GetFreeSpace = 0x12,
    EraseFiles = 0x13,
    RemoveFile = 0x14,
    AddFile = 0x15,
    WriteFileData = 0x16,
};

constexpr std::uint8_t TypeCode(MsgType t) {
    return static_cast<std::uint8_t>(t);
}

// What in a reply tells which request it answers.
enum class ReplyKey : std::uint8_t {
    Unnamed,      // nothing: any request of the type could have caused it
    PayloadByte0, // payload byte 0 repeats the request's byte 0 (offset or address low byte, file index)
};

// What carrying out a request does to the panel.
enum class Effect : std::uint8_t {
    Reads,      // nothing: it only reads
    Overwrites, // writes the same bytes to the same place: a second time changes nothing
    Changes,    // adds or removes a file: a second time changes the panel again
};

// What a request means to the number of stored files, which the link follows to judge lost replies.
enum class FileCount : std::uint8_t {
    Unchanged,
    Tells, // its reply's payload byte 0 is the count
    AddsOne,
    RemovesOne,
    Empties, // the count is 0 afterwards, however often it is carried out
};

struct MessageTypeInfo {
    // Every fact is given: a new type cannot be added without saying how its replies are named.
    constexpr MessageTypeInfo(MsgType t, const char* n, ReplyKey k, Effect e, FileCount c)
        : type(t), name(n), key(k), effect(e), fileCount(c) {}

    MsgType type;
    const char* name;
    ReplyKey key;
    Effect effect;
    FileCount fileCount;
};

inline constexpr std::array<MessageTypeInfo, 13> MessageTable{{
    {MsgType::Poll, "Poll", ReplyKey::Unnamed, Effect::Reads, FileCount::Unchanged},
    {MsgType::WriteProgram, "WriteProgram", ReplyKey::PayloadByte0, Effect::Overwrites, FileCount::Unchanged},
    {MsgType::VerifyProgram, "VerifyProgram", ReplyKey::PayloadByte0, Effect::Reads, FileCount::Unchanged},
    {MsgType::WriteConstants, "WriteConstants", ReplyKey::PayloadByte0, Effect::Overwrites,
     FileCount::Unchanged},
    {MsgType::VerifyConstants, "VerifyConstants", ReplyKey::PayloadByte0, Effect::Reads,
     FileCount::Unchanged},
    {MsgType::ReadConstants, "ReadConstants", ReplyKey::PayloadByte0, Effect::Reads, FileCount::Unchanged},
    {MsgType::GetFileCount, "GetFileCount", ReplyKey::Unnamed, Effect::Reads, FileCount::Tells},
    {MsgType::GetFileInfo, "GetFileInfo", ReplyKey::PayloadByte0, Effect::Reads, FileCount::Unchanged},
    {MsgType::GetFreeSpace, "GetFreeSpace", ReplyKey::Unnamed, Effect::Reads, FileCount::Unchanged},
    // Erasing twice leaves the store as empty as erasing once.
    {MsgType::EraseFiles, "EraseFiles", ReplyKey::Unnamed, Effect::Overwrites, FileCount::Empties},
    // A second RemoveFile takes the file that moved into the index; a second AddFile stores it again.
    {MsgType::RemoveFile, "RemoveFile", ReplyKey::Unnamed, Effect::Changes, FileCount::RemovesOne},
    {MsgType::AddFile, "AddFile", ReplyKey::Unnamed, Effect::Changes, FileCount::AddsOne},
    // Data goes to the newest file at the offset the block names: the same block twice writes it twice.
    {MsgType::WriteFileData, "WriteFileData", ReplyKey::Unnamed, Effect::Overwrites, FileCount::Unchanged},
}};

// The table's entry for a code; nullptr for a code the link does not use.
constexpr const MessageTypeInfo* FindMessageType(std::uint8_t code) {
    for (const MessageTypeInfo& info : MessageTable)
        if (TypeCode(info.type) == code)
            return &info;
    return nullptr;
}

constexpr bool IsKnownType(std::uint8_t code) {
    return FindMessageType(code) != nullptr;
}

// Carrying the command out twice leaves the modem as carrying it out once does.
constexpr bool IsIdempotent(std::uint8_t code) {
    const MessageTypeInfo* info = FindMessageType(code);
    return info && info->effect != Effect::Changes;
}

constexpr bool IsKeyed(std::uint8_t code) {
    const MessageTypeInfo* info = FindMessageType(code);
    return info && info->key == ReplyKey::PayloadByte0;
}

constexpr FileCount FileCountOf(std::uint8_t code) {
    const MessageTypeInfo* info = FindMessageType(code);
    return info ? info->fileCount : FileCount::Unchanged;
}

// By how much carrying out the request once moves the count, for the requests that move it by a step.
constexpr int FileCountStep(std::uint8_t code) {
    switch (FileCountOf(code)) {
    case FileCount::AddsOne:
        return 1;
    case FileCount::RemovesOne:
        return -1;
    default:
        return 0;
    }
}

// The type's name for traces, or nullptr for a code the link does not use.
constexpr const char* MsgTypeName(std::uint8_t code) {
    const MessageTypeInfo* info = FindMessageType(code);
    return info ? info->name : nullptr;
}

namespace message_table_checks {
constexpr bool EveryTypeOnce() {
    for (std::size_t i = 0; i < MessageTable.size(); ++i)
        for (std::size_t j = i + 1; j < MessageTable.size(); ++j)
            if (MessageTable[i].type == MessageTable[j].type)
                return false;
    return true;
}
// A request that moves the count by a step is marked as changing the panel, and only such a one: carried
// out twice, it moves it twice.
constexpr bool StepsMatchEffects() {
    for (const MessageTypeInfo& info : MessageTable)
        if ((info.fileCount == FileCount::AddsOne || info.fileCount == FileCount::RemovesOne) !=
            (info.effect == Effect::Changes))
            return false;
    return true;
}
static_assert(EveryTypeOnce(), "a message type is listed twice");
static_assert(StepsMatchEffects(), "a type that changes the file count must be marked as changing the panel");
} // namespace message_table_checks
