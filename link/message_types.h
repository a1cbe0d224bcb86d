// The message types of the link: a request and its reply carry the same code.
#pragma once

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

// Carrying the command out twice leaves the modem as carrying it out once does. Adding and removing a file
// are the exceptions: a second AddFile stores the file again, a second RemoveFile takes the next file.
constexpr bool IsIdempotent(std::uint8_t type) {
    return type != TypeCode(MsgType::AddFile) && type != TypeCode(MsgType::RemoveFile);
}

// How a command changes the number of stored files when the modem carries it out.
constexpr int FileCountStep(std::uint8_t type) {
    return type == TypeCode(MsgType::AddFile) ? 1 : type == TypeCode(MsgType::RemoveFile) ? -1 : 0;
}

// The type's name for traces, or nullptr for a code the link does not use.
const char* MsgTypeName(std::uint8_t code);
