// Frames that pass the checksum gate: the input is read as records [kind][type][n][n bytes], each turned
// into a valid frame, a valid frame with one byte changed, or raw noise, so the dispatcher and the handlers
// see every type with every payload length.
#include "fuzz_link.h"

#include "link/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzLink link;
    std::uint8_t frame[MaxFrameSize];
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t kind = data[at];
        const std::uint8_t type = data[at + 1];
        const std::size_t n = std::min<std::size_t>({data[at + 2], size - at - 3, 254});
        const std::uint8_t* bytes = data + at + 3;
        at += 3 + n;
        switch (kind % 4) {
        case 0: // a job, as a user action would ask for it
            link.submit(type, bytes, n);
            break;
        case 1: {
            const int len = BuildFrame(type % 0x18, {bytes, n}, frame);
            link.receive(frame, static_cast<std::size_t>(len));
            break;
        }
        case 2: {
            const int len = BuildFrame(type % 0x18, {bytes, n}, frame);
            frame[kind % len] ^= static_cast<std::uint8_t>(1u << (type % 8));
            link.receive(frame, static_cast<std::size_t>(len));
            break;
        }
        default:
            link.receive(bytes, n);
        }
    }
    return 0;
}
