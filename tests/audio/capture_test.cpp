#include "audio/core/Capture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <numeric>
#include <vector>

#include "wav_file.h"

namespace ww {
namespace {

using test::TempFolder;
using test::WavFile;

// Frames (f, ~f) from frame `first` on: what reaches the file names its frame.
std::vector<std::int16_t> frames(int first, int count) {
    std::vector<std::int16_t> v;
    for (int f = first; f < first + count; ++f) {
        v.push_back(static_cast<std::int16_t>(f));
        v.push_back(static_cast<std::int16_t>(~f));
    }
    return v;
}

void feed(CaptureRing& ring, const std::vector<std::int16_t>& block) {
    ring.feed(block.data(), static_cast<int>(block.size()));
}

TEST(CaptureFile, HeaderHasPlaceholdersUntilFinished) {
    TempFolder dir;
    const std::string path = dir.file("a.wav");
    CaptureFile file;
    ASSERT_EQ(file.open(path), CaptureFile::OpenResult::Ok);

    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', '_', '_', '_', '_', 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xac, 0, 0, 0x10, 0xb1, 0x02, 0,
        4, 0, 16, 0, 'd', 'a', 't', 'a', '_', '_', '_', '_'};
    EXPECT_EQ(test::readBytes(path), expected);

    const auto data = frames(0, 3);
    ASSERT_TRUE(file.append(data.data(), data.size()));
    EXPECT_EQ(WavFile(path).field(40), "____");
    ASSERT_TRUE(file.finish());

    const WavFile wav(path);
    EXPECT_EQ(wav.bytes.size(), 44u + 12u);
    EXPECT_EQ(wav.dataSize(), 12u);
    EXPECT_EQ(wav.riffSize(), 48u);
    EXPECT_EQ(wav.samples(), data);
    EXPECT_EQ(file.totalValues(), 6u);
}

TEST(CaptureFile, FinishWithoutDataGivesSizes0And36) {
    TempFolder dir;
    CaptureFile file;
    ASSERT_EQ(file.open(dir.file("a.wav")), CaptureFile::OpenResult::Ok);
    ASSERT_TRUE(file.finish());
    const WavFile wav(dir.file("a.wav"));
    EXPECT_EQ(wav.bytes.size(), 44u);
    EXPECT_EQ(wav.dataSize(), 0u);
    EXPECT_EQ(wav.riffSize(), 36u);
}

TEST(CaptureFile, UncreatableFileIsReported) {
    TempFolder dir;
    CaptureFile file;
    EXPECT_EQ(file.open(dir.file("no/such/dir.wav")), CaptureFile::OpenResult::CannotCreate);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.open("/dev/full"), CaptureFile::OpenResult::WriteFailed);
    EXPECT_FALSE(file.isOpen());
}

// A disk that fills up in the middle of a frame: the data is cut back to whole frames
// and the sizes describe exactly what the file holds.
TEST(CaptureFile, WriteErrorKeepsWholeFramesAndTrueSizes) {
    TempFolder dir;
    const std::string path = dir.file("a.wav");
    CaptureFile file;
    ASSERT_EQ(file.open(path), CaptureFile::OpenResult::Ok);
    const auto first = frames(0, 100);
    ASSERT_TRUE(file.append(first.data(), first.size()));

    // The file size limit stands in for a full disk: 400 + 42 bytes of data fit.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 44 + 400 + 42;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto second = frames(100, 100);
    const bool appended = file.append(second.data(), second.size());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(appended);
    EXPECT_FALSE(file.errorText().empty());
    EXPECT_EQ(file.totalValues(), 220u);  // 110 whole frames
    ASSERT_TRUE(file.finish());
    const WavFile wav(path);
    EXPECT_EQ(wav.dataSize(), 440u);
    EXPECT_EQ(wav.riffSize(), 476u);
    EXPECT_EQ(wav.dataBytesPresent(), 440u);
    EXPECT_EQ(wav.samples(), frames(0, 110));
}

TEST(CaptureFile, StopsAtTheLargestDescribableSize) {
    TempFolder dir;
    CaptureFile file(/*maxDataBytes=*/40);
    ASSERT_EQ(file.open(dir.file("a.wav")), CaptureFile::OpenResult::Ok);
    const auto data = frames(0, 16);
    EXPECT_FALSE(file.append(data.data(), data.size()));
    ASSERT_TRUE(file.finish());
    const WavFile wav(dir.file("a.wav"));
    EXPECT_EQ(wav.dataSize(), 40u);
    EXPECT_EQ(wav.samples(), frames(0, 10));
}

TEST(CaptureRing, WrapIsWrittenInTwoPiecesInOrder) {
    TempFolder dir;
    CaptureRing ring;
    CaptureFile file;
    ASSERT_EQ(file.open(dir.file("a.wav")), CaptureFile::OpenResult::Ok);

    // Bring both indices near the end of the ring without writing to the file.
    const int nearEnd = kCaptureRingValues / 2 - 10;  // frames
    feed(ring, frames(0, nearEnd));
    ring.discard();
    ASSERT_EQ(ring.readIndex(), kCaptureRingValues - 20);

    feed(ring, frames(0, 25));  // 10 frames at the end, 15 at the start
    EXPECT_EQ(ring.writeIndex(), 30);
    ASSERT_TRUE(drainCaptureRing(ring, file));
    EXPECT_EQ(ring.readIndex(), 30);
    feed(ring, frames(25, 5));
    ASSERT_TRUE(drainCaptureRing(ring, file));
    ASSERT_TRUE(file.finish());
    EXPECT_EQ(WavFile(dir.file("a.wav")).samples(), frames(0, 30));
}

// The audio thread never waits for the file: frames that find the ring full are dropped
// and counted, and what was kept is written exactly once.
TEST(CaptureRing, FullRingDropsNewFramesAndCountsThem) {
    TempFolder dir;
    CaptureRing ring;
    CaptureFile file;
    ASSERT_EQ(file.open(dir.file("a.wav")), CaptureFile::OpenResult::Ok);

    const int capacity = kCaptureRingValues / 2 - 1;  // frames; one stays free
    for (int f = 0; f < capacity + 100; f += 8192) feed(ring, frames(f, 8192));
    const int fed = (capacity + 100 + 8191) / 8192 * 8192;
    EXPECT_EQ(ring.takeDropped(), static_cast<std::uint64_t>(fed - capacity));
    EXPECT_EQ(ring.takeDropped(), 0u);

    ASSERT_TRUE(drainCaptureRing(ring, file));
    EXPECT_EQ(file.totalValues(), static_cast<std::uint64_t>(capacity) * 2);
    feed(ring, frames(-5, 5));  // room again
    EXPECT_EQ(ring.takeDropped(), 0u);
    ASSERT_TRUE(drainCaptureRing(ring, file));
    ASSERT_TRUE(file.finish());

    const WavFile wav(dir.file("a.wav"));
    EXPECT_EQ(wav.dataSize(), static_cast<std::uint32_t>(capacity + 5) * 4);
    const auto samples = wav.samples();
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(capacity + 5) * 2);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[2 * (capacity - 1)], static_cast<std::int16_t>(capacity - 1));
    EXPECT_EQ(samples[2 * capacity], -5);
}

}  // namespace
}  // namespace ww
