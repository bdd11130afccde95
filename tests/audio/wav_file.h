// Small helpers for the audio tests: reading a WAV file back (and the scratch folder they
// write it in).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ww::test {

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The file as a 44-byte header and its data.
struct WavFile {
    std::vector<std::uint8_t> bytes;

    explicit WavFile(const std::string& path) : bytes(readBytes(path)) {}
    std::string field(std::size_t at) const { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }
    std::uint32_t riffSize() const { return le32(bytes, 4); }
    std::uint32_t dataSize() const { return le32(bytes, 40); }
    std::size_t dataBytesPresent() const { return bytes.size() < 44 ? 0 : bytes.size() - 44; }
    std::vector<std::int16_t> samples() const {
        std::vector<std::int16_t> v(dataBytesPresent() / 2);
        if (!v.empty()) std::memcpy(v.data(), bytes.data() + 44, v.size() * 2);
        return v;
    }
};

}  // namespace ww::test
