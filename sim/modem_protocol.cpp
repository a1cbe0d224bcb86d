// The modem's side of the link: carries out the host's requests on the panel's memory and builds replies.
#include "sim/modem_protocol.h"

#include "link/frame.h"
#include "link/message_types.h"

#include <algorithm>
#include <cstring>

namespace {

int U16(std::span<const std::uint8_t> p, std::size_t at) {
    return at + 1 < p.size() ? p[at] | (p[at + 1] << 8) : 0;
}

void PutU16(QByteArray& b, int value) {
    b.append(char(value & 0xFF));
    b.append(char((value >> 8) & 0xFF));
}

QByteArray MakeFrame(std::uint8_t type, const QByteArray& payload) {
    std::uint8_t out[MaxFrameSize];
    const int n = BuildFrame(
        type, {reinterpret_cast<const std::uint8_t*>(payload.constData()), std::size_t(payload.size())}, out);
    return QByteArray(reinterpret_cast<const char*>(out), n);
}

// A block request: 16-bit offset, count, then count bytes. nullopt when the payload is shorter
// than its count says.
struct Block {
    int offset;
    std::span<const std::uint8_t> data;
};

std::optional<Block> ParseBlock(std::span<const std::uint8_t> p) {
    if (p.size() < 3 || p.size() < std::size_t(3 + p[2]))
        return std::nullopt;
    return Block{U16(p, 0), p.subspan(3, p[2])};
}

} // namespace

QByteArray ModemProtocol::PollFrame() {
    return MakeFrame(TypeCode(MsgType::Poll), {});
}

std::vector<HostFrame> ModemProtocol::Receive(std::span<const std::uint8_t> bytes) {
    received_.clear();
    scanner_.Receive(bytes.data(), bytes.size());
    return std::move(received_);
}

void ModemProtocol::DispatchFrame(const std::uint8_t* frame) {
    const int length = frame[0];
    HostFrame f;
    f.frame = QByteArray(reinterpret_cast<const char*>(Signature.data()), Signature.size());
    f.frame.append(reinterpret_cast<const char*>(frame), length + 2);
    f.type = frame[1];
    const auto payload = std::span<const std::uint8_t>(frame + 2, std::size_t(length - 1));
    // The host never polls, and codes outside the table mean nothing to the modem.
    if (f.type != TypeCode(MsgType::Poll) && MsgTypeName(f.type) != nullptr) {
        f.command = true;
        f.reply = MakeFrame(f.type, Execute(f.type, payload));
    }
    received_.push_back(std::move(f));
}

QByteArray ModemProtocol::Execute(std::uint8_t type, std::span<const std::uint8_t> p) {
    QByteArray r;
    switch (static_cast<MsgType>(type)) {
    case MsgType::GetFileCount:
        r.append(char(device_.fileCount()));
        break;
    case MsgType::GetFileInfo: {
        const int index = p.empty() ? -1 : p[0];
        r.append(char(std::max(index, 0))).append('\0');
        if (index < 0 || index >= device_.fileCount()) {
            r.append(5, '\0');
            break;
        }
        // The name is cut so the reply stays within one frame.
        const QByteArray name = device_.fileName(index).left(254 - 7);
        PutU16(r, device_.fileType(index));
        PutU16(r, int(device_.fileBytes(index).size()));
        r.append(char(name.size())).append(name);
        break;
    }
    case MsgType::GetFreeSpace:
        PutU16(r, device_.freeSpace());
        break;
    case MsgType::EraseFiles:
        device_.EraseFiles();
        break;
    case MsgType::RemoveFile:
        if (!p.empty())
            device_.RemoveFile(p[0]);
        break;
    case MsgType::AddFile:
        device_.AddFile(p);
        break;
    case MsgType::WriteFileData:
        if (const auto block = ParseBlock(p))
            device_.WriteFileData(block->offset, block->data);
        break;
    case MsgType::WriteProgram:
    case MsgType::VerifyProgram: {
        const auto block = ParseBlock(p);
        bool ok = block.has_value();
        if (ok && type == TypeCode(MsgType::WriteProgram))
            device_.WriteProgram(block->offset, block->data);
        else if (ok)
            ok = device_.ProgramHolds(block->offset, block->data) && block->offset != verifyFailOffset_;
        PutU16(r, U16(p, 0));
        r.append(char(type == TypeCode(MsgType::WriteProgram) || ok ? 0 : 1));
        break;
    }
    case MsgType::ReadConstants:
        r.append(2, '\0').append(char(PanelDevice::ConstantsSize));
        r.append(reinterpret_cast<const char*>(device_.constants().data()), PanelDevice::ConstantsSize);
        break;
    case MsgType::WriteConstants:
    case MsgType::VerifyConstants: {
        // Only the whole block at address 0 is meaningful to the modem.
        const auto block = ParseBlock(p);
        bool ok = block && block->offset == 0 && block->data.size() == PanelDevice::ConstantsSize;
        PanelDevice::Constants c{};
        if (ok)
            std::copy(block->data.begin(), block->data.end(), c.begin());
        if (ok && type == TypeCode(MsgType::WriteConstants))
            device_.setConstants(c);
        else if (ok)
            ok = c == device_.constants() && !verifyConstantsFail_;
        PutU16(r, U16(p, 0));
        r.append(char(type == TypeCode(MsgType::WriteConstants) || ok ? 0 : 1));
        break;
    }
    case MsgType::Poll:
        break;
    }
    return r;
}
