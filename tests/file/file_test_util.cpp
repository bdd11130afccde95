/*
 * Reads a fixture from the test data's file/fixtures folder whole, as binary bytes, throwing
 * std::runtime_error when it cannot be opened.
 */
#include "file_test_util.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ww::test {

std::string fixture(const std::string& name) {
    const std::string path = std::string(WW_TEST_DATA_DIR) + "/file/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace ww::test
