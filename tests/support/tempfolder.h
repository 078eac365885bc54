// A fresh folder per test, under the system's temporary folder, with the program's data
// folder "quorvani" inside it; removed with all it holds when the test ends, whatever
// permissions the test left on it.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace support {

// Writes `bytes` over the file at `file`, failing the test when it cannot.
inline void put(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "quorvani-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "quorvani";
        fs::create_directory(folder_);
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const auto& p : fs::recursive_directory_iterator(root_, ec))
            if (p.is_directory(ec) && !p.is_symlink(ec))
                fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    // The test's own folder, and the data folder in it.
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The data folder as the program names it: with one trailing "/".
    std::string cartella() const { return folder_.string() + "/"; }
    // The path of `name` in the data folder.
    std::string path(std::string_view name) const { return cartella() + std::string(name); }

  private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

} // namespace support
