// Names of the message types, for traces and statistics.
#include "link/message_types.h"

// Maps a raw type byte to a static string, so callers never free it; any byte can be cast, since
// the enum's underlying type is std::uint8_t.
const char* MsgTypeName(std::uint8_t code) {
    switch (static_cast<MsgType>(code)) {
    case MsgType::Poll:
        return "Poll";
    case MsgType::WriteProgram:
        return "WriteProgram";
    case MsgType::VerifyProgram:
        return "VerifyProgram";
    case MsgType::WriteConstants:
        return "WriteConstants";
    case MsgType::VerifyConstants:
        return "VerifyConstants";
    case MsgType::ReadConstants:
        return "ReadConstants";
    case MsgType::GetFileCount:
        return "GetFileCount";
    case MsgType::GetFileInfo:
        return "GetFileInfo";
    case MsgType::GetFreeSpace:
        return "GetFreeSpace";
    case MsgType::EraseFiles:
        return "EraseFiles";
    case MsgType::RemoveFile:
        return "RemoveFile";
    case MsgType::AddFile:
        return "AddFile";
    case MsgType::WriteFileData:
        return "WriteFileData";
    }
    // Reached by a byte that matches no enumerator, such as 0x06, which lies between ReadConstants
    // and GetFileCount; callers must test for null before printing.
    return nullptr;
}
