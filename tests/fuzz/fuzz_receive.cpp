// Arbitrary bytes in arbitrary chunks through the receive path. The first input byte picks the chunk size.
#include "fuzz_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    FuzzLink link;
    // Jobs waiting behind the start-up read, so matching replies have commands to answer.
    const std::uint8_t image[40] = {1, 2, 3};
    link.submit(1, image, sizeof image);
    link.submit(0, nullptr, 0);
    const std::size_t chunk = 1 + data[0] % 64;
    for (std::size_t at = 1; at < size; at += chunk)
        link.receive(data + at, std::min(chunk, size - at));
    return 0;
}
