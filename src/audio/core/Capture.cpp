/*
 * Moves recorded sound from the audio thread to a WAV file. feed copies whole frames into the ring
 * without waiting. drainCaptureRing takes the frames up to the write index and appends them,
 * converted or not, through CaptureFile. CaptureFile writes the header with placeholder sizes and
 * caps the data at maxDataBytes_. finish patches both sizes in place with pwrite before closing.
 */
#include "audio/core/Capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "audio/core/wav.h"

namespace ww {

namespace {

// The system's reason for the last failure, or "" when it gave none (a short write).
std::string systemReason() { return errno != 0 ? std::strerror(errno) : std::string(); }

}  // namespace

// The ring is written to the file as it lies in memory.
static_assert(std::endian::native == std::endian::little, "WAV data is little-endian");

CaptureRing::CaptureRing() : values_(new std::int16_t[kCaptureRingValues]()) {}

void CaptureRing::feed(const std::int16_t* block, int values) noexcept {
    const int read = read_.load(std::memory_order_acquire);
    int write = write_.load(std::memory_order_relaxed);
    std::uint64_t dropped = 0;
    // Steps one frame (two values) at a time; an odd last value is never copied.
    for (int i = 0; i + 1 < values; i += 2) {
        int next = write + 2;
        if (next == kCaptureRingValues) next = 0;
        // Read was sampled once and the reader only moves it forward, so the room can only be
        // larger than seen. At write 524286, next wraps to 0.
        if (next == read) {  // full; the reader cannot free room before we return
            // The frames not yet copied: with 512 values and i at 200, 156 frames are dropped.
            dropped = static_cast<std::uint64_t>(values - i) / 2;
            break;
        }
        values_[static_cast<std::size_t>(write)] = block[i];
        values_[static_cast<std::size_t>(write) + 1] = block[i + 1];
        write = next;
    }
    // Released once per block, so the UI thread never sees the index ahead of its values.
    write_.store(write, std::memory_order_release);
    if (dropped != 0) dropped_.fetch_add(dropped, std::memory_order_relaxed);
}

// A file still open gets its sizes and is closed.
CaptureFile::~CaptureFile() { finish(); }

bool CaptureFile::writeAll(const void* data, std::size_t bytes, std::size_t& written) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(fd_, p + written, bytes - written);
        if (n < 0) {
            // An interrupted write is retried; a partial write continues from where it stopped.
            if (errno == EINTR) continue;
            error_ = systemReason();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

CaptureFile::OpenResult CaptureFile::open(const std::string& path, int rate) {
    // Any previous recording is finished before the path is reopened.
    finish();
    error_.clear();
    dataBytes_ = 0;
    // O_TRUNC empties an existing file; the mode is reduced by the umask.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = systemReason();
        return OpenResult::CannotCreate;
    }
    // The header goes out in the pieces of its layout; the two sizes stay "____" until
    // the recording is finished.
    std::uint8_t chunks[24] = {'R', 'I', 'F', 'F', '_', '_', '_', '_', 'W', 'A', 'V', 'E',
                               'f', 'm', 't', ' ', 16,  0,   0,   0,   1,   0,   2,   0};
    std::uint8_t rateBytes[4];
    std::uint8_t byteRate[4];
    putLe32(rateBytes, static_cast<std::uint32_t>(rate));
    // Two channels of two bytes: 44100 gives 176400 bytes a second.
    putLe32(byteRate, static_cast<std::uint32_t>(rate) * 4);
    // Block align 4 and 16 bits, then the data chunk: 24 + 4 + 4 + 12 = 44 bytes in all.
    const std::uint8_t data[12] = {4, 0, 16, 0, 'd', 'a', 't', 'a', '_', '_', '_', '_'};
    std::size_t written = 0;
    if (!writeAll(chunks, sizeof chunks, written) || !writeAll(rateBytes, sizeof rateBytes, written) ||
        !writeAll(byteRate, sizeof byteRate, written) || !writeAll(data, sizeof data, written)) {
        ::close(fd_);
        fd_ = -1;
        return OpenResult::WriteFailed;
    }
    // Set only once the whole header is out, so finish patches only a complete header.
    sizesPending_ = true;
    return OpenResult::Ok;
}

bool CaptureFile::append(const std::int16_t* values, std::size_t count) {
    if (!isOpen()) return false;
    std::uint64_t bytes = std::uint64_t{count} * 2;
    bool ok = true;
    if (dataBytes_ + bytes > maxDataBytes_) {
        // Example: 100 bytes below the limit, an append of 100 values (200 bytes) writes only 100
        // and returns false.
        bytes = maxDataBytes_ - dataBytes_;
        error_ = "the file has reached the largest size a wave file can describe";
        ok = false;
    }
    std::size_t written = 0;
    if (!writeAll(values, static_cast<std::size_t>(bytes), written)) ok = false;
    dataBytes_ += written;
    if (!ok) {
        // A failed write may have stopped inside a frame: cut the data back to whole
        // frames so that the sizes describe exactly what the file holds.
        const std::uint64_t whole = dataBytes_ / 4 * 4;
        // Example: 1026 data bytes are cut to 1024, the file to 44 + 1024. If ftruncate fails, the
        // count keeps the partial frame.
        if (whole != dataBytes_ && ::ftruncate(fd_, static_cast<off_t>(kWavHeaderBytes + whole)) == 0)
            dataBytes_ = whole;
    }
    return ok;
}

bool CaptureFile::finish() {
    if (!isOpen()) return true;
    bool ok = true;
    if (sizesPending_) {
        std::uint8_t size[4];
        // The RIFF size is the file length minus 8 (the header's 44 minus 8 is 36); it sits at
        // offset 4, and the data size at offset 40.
        putLe32(size, static_cast<std::uint32_t>(dataBytes_ + 36));
        // Cleared so that a short pwrite that sets no errno leaves an empty reason.
        errno = 0;
        ok = ::pwrite(fd_, size, 4, 4) == 4;
        putLe32(size, static_cast<std::uint32_t>(dataBytes_));
        // Both sizes are attempted even when the first write failed.
        ok = ::pwrite(fd_, size, 4, 40) == 4 && ok;
        if (!ok) error_ = systemReason();
        sizesPending_ = false;
    }
    // A close error is reported only when the sizes succeeded, so the first reason stays.
    if (::close(fd_) != 0 && ok) {
        error_ = systemReason();
        ok = false;
    }
    fd_ = -1;
    return ok;
}

}  // namespace ww

namespace ww {

bool drainCaptureRing(CaptureRing& ring, CaptureFile& file, CaptureConversion* conversion) {
    // Read once: values the audio thread adds later wait for the next drain.
    const int write = ring.writeIndex();
    int read = ring.readIndex();
    const std::int16_t* values = ring.values();
    bool ok = true;
    if (conversion != nullptr) {
        std::vector<std::int16_t> converted;
        if (write < read) {
            conversion->convert(values + read, static_cast<std::size_t>(kCaptureRingValues - read), converted);
            read = 0;
        }
        if (write > read) conversion->convert(values + read, static_cast<std::size_t>(write - read), converted);
        ring.setReadIndex(write);
        // Both spans go into one vector and one append. The read index has already moved, so a
        // failed append loses those values.
        return converted.empty() || file.append(converted.data(), converted.size());
    }
    // Example: with read at 524000 and write at 1000, the 288 values at the end go first, then the
    // 1000 at the start.
    if (write < read) {  // the ring wrapped since the last drain: its end first
        ok = file.append(values + read, static_cast<std::size_t>(kCaptureRingValues - read));
        read = 0;
    }
    // After a failed first write the second is skipped, but the read index still jumps to write.
    if (ok && write > read) ok = file.append(values + read, static_cast<std::size_t>(write - read));
    ring.setReadIndex(write);
    return ok;
}

}  // namespace ww
