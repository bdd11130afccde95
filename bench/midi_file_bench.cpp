// What reading a Standard MIDI File costs: time, and the most heap it holds at once for
// each byte of the file. Files of 2^16 and 2^22 notes with running status (3 bytes
// each), in one track or spread over 16 tracks of a format 1 file; and read from a file on
// disk as render --midi reads it (its bytes counted too), of those notes or of the
// smallest messages a file can hold (2 bytes: a delta and one data byte).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "file/MidiFile.h"

namespace {

// The program's heap in use and its peak, counted by its own operator new.
std::atomic<std::size_t> heapInUse{0}, heapPeak{0};

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = heapInUse += malloc_usable_size(p);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
// GCC takes the free() below for a mismatch with a new expression; the pair is malloc and
// free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    heapInUse -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace ww::bench {
namespace {

void be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// `small`: program changes of 2 bytes each (a delta and a data byte) after the first note.
std::vector<std::uint8_t> makeFile(int notes, int tracks, bool small = false) {
    std::vector<std::uint8_t> b = {'M', 'T',
                                   'h', 'd',
                                   0,   0,
                                   0,   6,
                                   0,   static_cast<std::uint8_t>(tracks > 1 ? 1 : 0),
                                   0,   static_cast<std::uint8_t>(tracks),
                                   0,   96};
    for (int t = 0; t < tracks; ++t) {
        std::vector<std::uint8_t> body = {0x00, static_cast<std::uint8_t>(0x90 | (t & 15)), 60, 100};
        if (small) body.insert(body.end(), {0x00, static_cast<std::uint8_t>(0xC0 | (t & 15)), 0});
        for (int n = 1; n < notes / tracks; ++n) {
            body.push_back(static_cast<std::uint8_t>(1 + n % 5));
            if (small) {
                body.push_back(static_cast<std::uint8_t>(n % 128));
                continue;
            }
            body.push_back(static_cast<std::uint8_t>(36 + n % 48));
            body.push_back(static_cast<std::uint8_t>(n % 2 == 0 ? 100 : 0));
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        be32(b, static_cast<std::uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
    }
    return b;
}

void BM_ReadMidiFile(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes =
        makeFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t peak = 0;
    for (auto _ : state) {
        MidiFile file;
        std::string error;
        const std::size_t before = heapInUse;
        heapPeak = before;
        if (!readMidiFile(bytes, file, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        peak = std::max(peak, heapPeak.load() - before);
        benchmark::DoNotOptimize(file.events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["heap/file byte"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadMidiFile)
    ->Args({1 << 16, 1})
    ->Args({1 << 16, 16})
    ->Args({1 << 22, 1})
    ->Args({1 << 22, 16})
    ->Unit(benchmark::kMillisecond);

// From a file on disk: the file's bytes and the events, all the heap the read takes.
void BM_ReadMidiPath(benchmark::State& state) {
    const bool small = state.range(2) != 0;
    const std::vector<std::uint8_t> bytes =
        makeFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), small);
    char path[] = "/tmp/ww-midi-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    ::close(fd);
    std::size_t peak = 0;
    for (auto _ : state) {
        MidiFile file;
        std::string error;
        const std::size_t before = heapInUse;
        heapPeak = before;
        if (!readMidiFile(std::string(path), file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        peak = std::max(peak, heapPeak.load() - before);
        benchmark::DoNotOptimize(file.events.data());
    }
    std::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["heap/file byte"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadMidiPath)
    ->Args({1 << 22, 1, 0})
    ->Args({1 << 22, 16, 0})
    ->Args({1 << 22, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ww::bench

BENCHMARK_MAIN();
