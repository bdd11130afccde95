// The WAV format of captures and offline renders: a 44-byte RIFF/WAVE header,
// PCM, 44100 Hz (a render may ask for another rate), 2 channels, 16 bits, little-endian.
#pragma once

#include <array>
#include <cstdint>

namespace ww {

inline constexpr int kWavHeaderBytes = 44;
inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBitsPerSample = 16;

// The header of a file with `dataBytes` bytes of sample data at `rate` frames a second;
// the RIFF size is dataBytes + 36.
std::array<std::uint8_t, kWavHeaderBytes> wavHeader(std::uint32_t dataBytes,
                                                    std::uint32_t rate = kSampleRate);

// Writes v little-endian into p[0..3].
void putLe32(std::uint8_t* p, std::uint32_t v);

}  // namespace ww
