// Arbitrary bytes in arbitrary chunks through the receive path. The first input byte picks the chunk size.
#include "fuzz_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    FuzzLink link;
    // Something at the head of the queue, so matching replies have a command to retire.
    const std::uint8_t block[35] = {0, 0, 32};
    link.push(MsgType::WriteProgram, block, 35);
    link.push(MsgType::VerifyProgram, block, 35);
    link.session.RequestStatus();
    const std::size_t chunk = 1 + data[0] % 64;
    for (std::size_t at = 1; at < size; at += chunk)
        link.receive(data + at, std::min(chunk, size - at));
    return 0;
}
