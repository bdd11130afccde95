// Recording what plays into a WAV file: the ring between the audio thread and the user
// interface thread, and the file itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ww {

inline constexpr int kCaptureRingValues = 524288;  // 262144 frames, about 5.9 seconds

// The capture ring: the audio thread alone moves the write index, the user interface
// thread alone moves the read index. Equal indices mean empty, so one frame always stays
// free and the ring holds at most 262143 frames that are not yet in the file.
class CaptureRing {
public:
    CaptureRing();

    // Audio thread: appends the block's frames. The audio thread never waits for the
    // file: frames that find the ring full are dropped and counted.
    void feed(const std::int16_t* block, int values) noexcept;

    // UI thread.
    int readIndex() const noexcept { return read_.load(std::memory_order_relaxed); }
    // Values before the index returned are complete (acquire).
    int writeIndex() const noexcept { return write_.load(std::memory_order_acquire); }
    const std::int16_t* values() const noexcept { return values_.get(); }
    // The values before `index` are in the file: their room is free again.
    void setReadIndex(int index) noexcept { read_.store(index, std::memory_order_release); }
    // Forgets what was not written: the next recording starts from a clean ring.
    void discard() noexcept { setReadIndex(writeIndex()); }
    // Frames dropped since the last call.
    std::uint64_t takeDropped() noexcept { return dropped_.exchange(0, std::memory_order_acq_rel); }

private:
    std::unique_ptr<std::int16_t[]> values_;
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

// Converts a recording's frames from 44100 to another rate on their way into the file.
// UI thread only; one object per recording.
class CaptureConversion {
public:
    virtual ~CaptureConversion() = default;
    // The file's rate.
    virtual int rate() const = 0;
    // Appends to `out` the converted values that the recording's next `count` values
    // (whole frames) make available.
    virtual void convert(const std::int16_t* values, std::size_t count, std::vector<std::int16_t>& out) = 0;
    // The recording has ended: appends the rest, so that everything appended holds the
    // recording's first frame to its last, round(frames x rate / 44100) frames in all.
    virtual void finish(std::vector<std::int16_t>& out) = 0;
};
// Makes the conversion to `rate`; nullptr when it cannot be made.
using MakeCaptureConversion = std::function<std::unique_ptr<CaptureConversion>(int rate)>;

// The WAV file of one recording. UI thread only. The header is written with "____" in
// both size fields; finish() writes the sizes of the data that reached the file.
class CaptureFile {
public:
    // The largest data size whose RIFF size (data + 36) still fits in 32 bits, in whole
    // frames.
    static constexpr std::uint64_t kMaxDataBytes = (0xffffffffull - 36) / 4 * 4;

    explicit CaptureFile(std::uint64_t maxDataBytes = kMaxDataBytes) : maxDataBytes_(maxDataBytes) {}
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    enum class OpenResult { Ok, CannotCreate, WriteFailed };
    // Creates or truncates the file and writes the 44-byte header for `rate` frames a
    // second. On WriteFailed (the
    // header did not fit) the file is closed again and stays as it is.
    OpenResult open(const std::string& path, int rate = 44100);
    bool isOpen() const { return fd_ >= 0; }

    // Appends `count` values. False on a write error or when the file would outgrow what
    // its size fields can describe: the data then ends with the last whole frame that
    // was written, and errorText() says why.
    bool append(const std::int16_t* values, std::size_t count);
    // Writes the two sizes (unless already written) and closes. False when the sizes
    // could not be written.
    bool finish();

    // 16-bit values in the file's data so far (captureTotal).
    std::uint64_t totalValues() const { return dataBytes_ / 2; }
    const std::string& errorText() const { return error_; }

private:
    bool writeAll(const void* data, std::size_t bytes, std::size_t& written);

    int fd_ = -1;
    std::uint64_t dataBytes_ = 0;
    bool sizesPending_ = false;
    std::uint64_t maxDataBytes_;
    std::string error_;
};

// Writes what the ring holds to the file in at most two writes: when the ring wrapped
// since the last call, its end first, then its start. Through `conversion`, when there
// is one, the values are converted first and written in one piece. The read index moves
// on even after a write error (the values are lost either way). False on a write error.
bool drainCaptureRing(CaptureRing& ring, CaptureFile& file, CaptureConversion* conversion = nullptr);

}  // namespace ww
