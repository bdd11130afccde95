/*
 * Codes and decodes the single-word values of patch text. encodeValue turns each separator byte
 * and each '%' into '%' plus two hex digits, and decodeValue turns such triples back.
 * needsValueCoding lets the writer leave values verbatim unless they hold a separator.
 */
#include "file/PatchText.h"

namespace ww {

namespace {

bool mustCode(char c) { return isWordSeparator(c, true) || c == '%'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool needsValueCoding(std::string_view value) {
    for (char c : value)
        if (isWordSeparator(c, true)) return true;
    return false;
}

std::string encodeValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string coded;
    coded.reserve(value.size());
    for (char c : value) {
        if (!mustCode(c)) {
            coded += c;
            continue;
        }
        // Taken unsigned so that a byte above 127 still indexes the table: 0xC3 gives "%C3", and a
        // blank gives "%20".
        const auto u = static_cast<unsigned char>(c);
        coded += '%';
        coded += kHex[u >> 4];
        coded += kHex[u & 15];
    }
    return coded;
}

std::string decodeValue(std::string_view coded) {
    std::string value;
    value.reserve(coded.size());
    for (std::size_t i = 0; i < coded.size(); ++i) {
        // A '%' with fewer than two characters after it, or with a non-hex one, is copied as it
        // is: "%4" and "%zz" stay.
        if (coded[i] == '%' && i + 2 < coded.size() && hexValue(coded[i + 1]) >= 0 &&
            hexValue(coded[i + 2]) >= 0) {
            value += static_cast<char>(hexValue(coded[i + 1]) * 16 + hexValue(coded[i + 2]));
            i += 2;
        } else {
            value += coded[i];
        }
    }
    return value;
}

}  // namespace ww
