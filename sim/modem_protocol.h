// The modem's side of the link: host bytes in, reply frames out, no I/O.
#pragma once

#include "link/rx_scanner.h"
#include "sim/panel_device.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One intact frame from the host, not yet carried out.
struct HostFrame {
    QByteArray frame; // signature to checksum, as received
    std::uint8_t type = 0;
    bool command = false; // a request the modem carries out and answers
};

class ModemProtocol : private FrameSink {
public:
    explicit ModemProtocol(PanelDevice& device) : device_(&device), scanner_(*this) {}
    ModemProtocol(const ModemProtocol&) = delete;
    ModemProtocol& operator=(const ModemProtocol&) = delete;

    // VerifyProgram at this offset reports a mismatch whatever memory holds (a failing flash cell).
    void setVerifyFailOffset(std::optional<int> offset) { verifyFailOffset_ = offset; }
    // VerifyConstants reports a mismatch whatever the constants hold.
    void setVerifyConstantsFail(bool fail) { verifyConstantsFail_ = fail; }

    // Takes one chunk from the host; returns the frames it completed, in order of arrival. Damaged
    // frames and noise are skipped as the host's own scanner skips them. Nothing is carried out yet,
    // so a frame the line is meant to lose can be left alone.
    std::vector<HostFrame> Receive(std::span<const std::uint8_t> bytes);
    // Carries out a command on the panel's memory and returns the whole reply frame; empty for a
    // frame that is no command.
    QByteArray CarryOut(const HostFrame& f);

    // The cable now leads to `device`: what the previous panel's receiver held of a frame is gone, and
    // every command from here on is carried out on the new panel.
    void ConnectPanel(PanelDevice& device);

    static QByteArray PollFrame();

private:
    void DispatchFrame(FrameView frame) override;
    QByteArray Execute(std::uint8_t type, std::span<const std::uint8_t> payload);

    PanelDevice* device_;
    RxScanner scanner_;
    std::optional<int> verifyFailOffset_;
    bool verifyConstantsFail_ = false;
    std::vector<HostFrame> received_;
};
