// Link core throughput: the receive scanner on a noisy stream, and the queue through a firmware-sized job.
#include "link/command_queue.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/rx_scanner.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

// Counts heap allocations so the benchmarks can show that the hot paths make none.
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class CountingSink : public FrameSink {
public:
    long frames = 0;
    long bytes = 0;
    void DispatchFrame(FrameView frame) override {
        ++frames;
        bytes += frame.length();
    }
};

// Noise and valid frames of the sizes the link carries (polls, block replies, file infos), about one
// noise byte in eight.
std::vector<std::uint8_t> MakeStream(std::size_t size, long& frameCount) {
    std::mt19937 rng(42);
    std::vector<std::uint8_t> out;
    out.reserve(size + MaxFrameSize);
    std::uint8_t frame[MaxFrameSize];
    std::uint8_t payload[255];
    frameCount = 0;
    while (out.size() < size) {
        const int noise = static_cast<int>(rng() % 8);
        for (int i = 0; i < noise; ++i)
            out.push_back(static_cast<std::uint8_t>(rng()));
        static constexpr int sizes[] = {0, 3, 30, 35, 7 + 24};
        const int n = sizes[rng() % 5];
        for (int i = 0; i < n; ++i)
            payload[i] = static_cast<std::uint8_t>(rng());
        const int len = BuildFrame(static_cast<std::uint8_t>(rng() % 0x17), {payload, std::size_t(n)}, frame);
        out.insert(out.end(), frame, frame + len);
        ++frameCount;
    }
    return out;
}

void BM_ScanRxBuffer(benchmark::State& state) {
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    long framesInStream = 0;
    const std::vector<std::uint8_t> stream = MakeStream(1 << 20, framesInStream);
    CountingSink sink;
    RxScanner scanner(sink);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            scanner.Receive(stream.data() + at, std::min(chunk, stream.size() - at));
        allocations += g_allocations.load() - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["frames_per_pass"] = double(sink.frames) / double(state.iterations());
    state.counters["allocs_per_frame"] = double(allocations) / double(sink.frames ? sink.frames : 1);
}
// Chunk sizes as a serial port delivers them: a byte at a time, a frame or so, and a full read.
BENCHMARK(BM_ScanRxBuffer)->Arg(1)->Arg(42)->Arg(512)->Arg(32768);

class NullLink : public LinkLog, public LinkPort {
public:
    void AddLog(const QString&) override {}
    void SetQueueMaximum(int) override {}
    void SetQueuePosition(int p) override { benchmark::DoNotOptimize(p); }
    bool WritePort(const std::uint8_t*, int) override { return true; }
    void RestartWatchdog() override {}
    std::int64_t NowMs() const override { return 0; }
};

// Push a whole firmware-sized job of 35-byte block payloads, then send and retire every command.
void BM_QueueFirmwareJob(benchmark::State& state) {
    const int commands = static_cast<int>(state.range(0));
    NullLink link;
    CommandQueue queue(link, link);
    std::uint8_t block[35] = {0, 0, 32};
    for (auto _ : state) {
        for (int i = 0; i < commands; ++i) {
            block[0] = static_cast<std::uint8_t>(i);
            block[1] = static_cast<std::uint8_t>(i >> 8);
            queue.PushCommand(0x01, block, 36);
        }
        while (!queue.empty()) {
            queue.SendHeadCommand();
            queue.CompleteHeadCommand();
        }
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_QueueFirmwareJob)->Arg(4097)->Arg(16384);

} // namespace

BENCHMARK_MAIN();
