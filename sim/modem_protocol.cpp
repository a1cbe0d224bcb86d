// The modem's side of the link: carries out the host's requests on the panel's memory and builds replies.
#include "sim/modem_protocol.h"

#include "link/frame.h"
#include "link/message_types.h"
#include "link/wire_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// The offset or address a block request names; 0 for one too short to name it.
unsigned RequestOffset(std::span<const std::uint8_t> p) {
    return p.size() >= 2 ? ReadU16(p, 0) : 0;
}

// BuildFrame fills the local buffer and its result is the length copied out, so a payload must fit
// within MaxFrameSize together with the framing.
QByteArray MakeFrame(std::uint8_t type, const QByteArray& payload) {
    std::uint8_t out[MaxFrameSize];
    return QByteArray(reinterpret_cast<const char*>(out), BuildFrame(type, ByteSpan(payload), out));
}

} // namespace

QByteArray ModemProtocol::PollFrame() {
    return MakeFrame(TypeCode(MsgType::Poll), {});
}

// The scanner hands each completed frame to DispatchFrame during this call, and that fills
// received_. The clear gives a known empty list, since the move at the end of the previous call
// leaves the vector in an unspecified state.
std::vector<HostFrame> ModemProtocol::Receive(std::span<const std::uint8_t> bytes) {
    received_.clear();
    scanner_.Receive(bytes.data(), bytes.size());
    return std::move(received_);
}

// Only the pointer is kept, so the device must outlive its use here. The verify faults set on this
// object stay in force for the new panel.
void ModemProtocol::ConnectPanel(PanelDevice& device) {
    device_ = &device;
    scanner_.Discard();
}

// The bytes are copied, so a HostFrame does not depend on the scanner's buffer and can be carried
// out later.
void ModemProtocol::DispatchFrame(FrameView frame) {
    HostFrame f;
    f.frame = QByteArray(reinterpret_cast<const char*>(frame.data()), frame.size());
    f.type = frame.type();
    // The host never polls, and codes outside the table mean nothing to the modem.
    f.command = f.type != TypeCode(MsgType::Poll) && MsgTypeName(f.type) != nullptr;
    received_.push_back(std::move(f));
}

QByteArray ModemProtocol::CarryOut(const HostFrame& f) {
    if (!f.command)
        return {};
    // Signature, Length and Type before the payload, the checksum after it.
    return MakeFrame(f.type, Execute(f.type, FrameView(f.frame.constData()).payload()));
}

// Builds only the reply's payload; CarryOut frames it under the request's own type. Requests that
// answer with an empty payload are acknowledged whether or not the panel accepted them.
QByteArray ModemProtocol::Execute(std::uint8_t type, std::span<const std::uint8_t> p) {
    QByteArray r;
    switch (static_cast<MsgType>(type)) {
    case MsgType::GetFileCount:
        r.append(char(device_->fileCount()));
        break;
    case MsgType::GetFileInfo: {
        const int index = p.empty() ? -1 : p[0];
        // A request without an index is answered as index 0, but -1 still sends it down the
        // no-such-file path.
        r.append(char(std::max(index, 0))).append('\0');
        if (index < 0 || index >= device_->fileCount()) {
            // Type, total size and name length, 2 + 2 + 1 bytes, are all zero. With the two index
            // bytes they make the 7 that the name limit below subtracts.
            r.append(5, '\0');
            break;
        }
        // The name is cut so the reply stays within one frame.
        const QByteArray name = device_->fileName(index).left(254 - 7);
        AppendU16(r, device_->fileType(index));
        AppendU16(r, int(device_->fileBytes(index).size()));
        r.append(char(name.size())).append(name);
        break;
    }
    case MsgType::GetFreeSpace:
        AppendU16(r, device_->reportedFreeSpace());
        break;
    case MsgType::EraseFiles:
        device_->EraseFiles();
        break;
    case MsgType::RemoveFile:
        if (!p.empty())
            device_->RemoveFile(p[0]);
        break;
    case MsgType::AddFile:
        device_->AddFile(p);
        break;
    case MsgType::WriteFileData:
        if (const auto block = ReadBlockPayload(p))
            device_->WriteFileData(block->offset, block->data);
        break;
    case MsgType::WriteProgram:
    case MsgType::VerifyProgram: {
        const auto block = ReadBlockPayload(p);
        // A write always answers 0, even for a block that could not be read. A verify answers 0
        // only for a readable block that matches. An unset verifyFailOffset_ equals no offset, so
        // the fault stays off; set to 256, it makes a verify at 256 answer 1.
        bool ok = block.has_value();
        if (ok && type == TypeCode(MsgType::WriteProgram))
            device_->WriteProgram(block->offset, block->data);
        else if (ok)
            ok = device_->ProgramHolds(block->offset, block->data) && int(block->offset) != verifyFailOffset_;
        AppendU16(r, RequestOffset(p));
        r.append(char(type == TypeCode(MsgType::WriteProgram) || ok ? 0 : 1));
        break;
    }
    case MsgType::ReadConstants:
        // Address 0, the length 27 and then the block itself: 30 bytes.
        r.append(2, '\0').append(char(PanelDevice::ConstantsSize));
        r.append(reinterpret_cast<const char*>(device_->constants().data()), PanelDevice::ConstantsSize);
        break;
    case MsgType::WriteConstants:
    case MsgType::VerifyConstants: {
        // Only the whole block at address 0 is meaningful to the modem.
        const auto block = ReadBlockPayload(p);
        // A block of another size or address leaves the constants unchanged, and a verify of it
        // answers 1.
        bool ok = block && block->offset == 0 && block->data.size() == PanelDevice::ConstantsSize;
        PanelDevice::Constants c{};
        if (ok)
            std::copy(block->data.begin(), block->data.end(), c.begin());
        if (ok && type == TypeCode(MsgType::WriteConstants))
            device_->setConstants(c);
        else if (ok)
            ok = c == device_->constants() && !verifyConstantsFail_;
        // Taken from the raw payload because block may be empty here.
        AppendU16(r, RequestOffset(p));
        r.append(char(type == TypeCode(MsgType::WriteConstants) || ok ? 0 : 1));
        break;
    }
    case MsgType::Poll:
        break;
    }
    return r;
}
