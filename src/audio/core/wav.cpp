/*
 * Builds the fixed 44-byte PCM WAV header byte by byte, with every multi-byte field little-endian.
 */
#include "audio/core/wav.h"

#include <cstring>

namespace ww {

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

namespace {
void putLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> wavHeader(std::uint32_t dataBytes, std::uint32_t rate) {
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // 36 is the header's 44 bytes less the 8 taken by "RIFF" and this size field.
    putLe32(&h[4], dataBytes + 36);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLe32(&h[16], 16);  // fmt chunk size
    putLe16(&h[20], 1);   // PCM
    putLe16(&h[22], kChannels);
    putLe32(&h[24], rate);
    // Bytes a second: at 44100 Hz, 2 channels and 16 bits this is 44100 x 4 = 176400.
    putLe32(&h[28], rate * kChannels * kBitsPerSample / 8);
    putLe16(&h[32], kChannels * kBitsPerSample / 8);
    putLe16(&h[34], kBitsPerSample);
    std::memcpy(&h[36], "data", 4);
    putLe32(&h[40], dataBytes);
    return h;
}

}  // namespace ww
