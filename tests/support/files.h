// Reading a whole file in a test.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace support {

// Every byte of the file at `path`; nothing when it cannot be opened.
inline std::optional<std::string> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every byte of the file at `path`; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    return bytesOf(path).value_or(std::string());
}

} // namespace support
