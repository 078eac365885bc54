#pragma once

// The files drawn at build time, as the tests find them.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testfiles {

inline std::string generated(const std::string& relative) {
    return std::string(QUORVANI_ASSETS_DIR) + "/" + relative;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testfiles
