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

struct MessageTypeInfo {
    // Every fact is given: a new type cannot be added without saying how its replies are named.
    constexpr MessageTypeInfo(MsgType t, const char* n, ReplyKey k, Effect e, int step)
        : type(t), name(n), key(k), effect(e), fileCountStep(step) {}

    MsgType type;
    const char* name;
    ReplyKey key;
    Effect effect;
    int fileCountStep; // how the number of stored files changes when the modem carries it out
};

inline constexpr std::array<MessageTypeInfo, 13> MessageTable{{
    {MsgType::Poll, "Poll", ReplyKey::Unnamed, Effect::Reads, 0},
    {MsgType::WriteProgram, "WriteProgram", ReplyKey::PayloadByte0, Effect::Overwrites, 0},
    {MsgType::VerifyProgram, "VerifyProgram", ReplyKey::PayloadByte0, Effect::Reads, 0},
    {MsgType::WriteConstants, "WriteConstants", ReplyKey::PayloadByte0, Effect::Overwrites, 0},
    {MsgType::VerifyConstants, "VerifyConstants", ReplyKey::PayloadByte0, Effect::Reads, 0},
    {MsgType::ReadConstants, "ReadConstants", ReplyKey::PayloadByte0, Effect::Reads, 0},
    {MsgType::GetFileCount, "GetFileCount", ReplyKey::Unnamed, Effect::Reads, 0},
    {MsgType::GetFileInfo, "GetFileInfo", ReplyKey::PayloadByte0, Effect::Reads, 0},
    {MsgType::GetFreeSpace, "GetFreeSpace", ReplyKey::Unnamed, Effect::Reads, 0},
    // Erasing twice leaves the store as empty as erasing once.
    {MsgType::EraseFiles, "EraseFiles", ReplyKey::Unnamed, Effect::Overwrites, 0},
    // A second RemoveFile takes the file that moved into the index; a second AddFile stores it again.
    {MsgType::RemoveFile, "RemoveFile", ReplyKey::Unnamed, Effect::Changes, -1},
    {MsgType::AddFile, "AddFile", ReplyKey::Unnamed, Effect::Changes, 1},
    // Data goes to the newest file at the offset the block names: the same block twice writes it twice.
    {MsgType::WriteFileData, "WriteFileData", ReplyKey::Unnamed, Effect::Overwrites, 0},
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

constexpr int FileCountStep(std::uint8_t code) {
    const MessageTypeInfo* info = FindMessageType(code);
    return info ? info->fileCountStep : 0;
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
// Only file commands change the count, and every one that does is marked as changing the panel.
constexpr bool StepsMatchEffects() {
    for (const MessageTypeInfo& info : MessageTable)
        if ((info.fileCountStep != 0) != (info.effect == Effect::Changes))
            return false;
    return true;
}
static_assert(EveryTypeOnce(), "a message type is listed twice");
static_assert(StepsMatchEffects(), "a type that changes the file count must be marked as changing the panel");
} // namespace message_table_checks
