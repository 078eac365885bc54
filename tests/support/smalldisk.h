// Full and read-only disks for the tests: small tmpfs mounts in a mount namespace of the test
// program's own, which vanish with the program. Without the right to make one (no root) the
// tests that need it skip, saying why.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace support {

// Gives the program a mount namespace of its own where mounts are private; call first in
// main(), while the program is still one thread, as unshare asks. "" on success, else why not.
inline std::string enterPrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0)
        return std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::strerror(errno);
    return {};
}

// A tmpfs of `size` ("64k", "1m"...) mounted on `dir` for the life of the object.
class SmallDisk {
  public:
    explicit SmallDisk(const std::filesystem::path& dir, const char* size = "64k") : dir_(dir) {
        std::filesystem::create_directories(dir);
        const std::string options = std::string("size=") + size;
        mounted_ =
            ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_)
            error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Fills the disk with one file, "riempitivo", until a write fails for want of room, then
    // frees `pagesLeft` pages of it; returns the errno of the failed write.
    int fill(int pagesLeft = 0) {
        const int fd = ::open((dir_ / "riempitivo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return errno;
        const std::string page(4096, 'x');
        off_t size = 0;
        int err = 0;
        for (;;) {
            const ssize_t n = ::write(fd, page.data(), page.size());
            if (n < 0) {
                err = errno;
                break;
            }
            size += n;
        }
        const off_t kept = size - static_cast<off_t>(pagesLeft) * 4096;
        if (::ftruncate(fd, kept > 0 ? kept : 0) != 0)
            err = errno;
        ::close(fd);
        return err;
    }

    // Removes the filler file.
    void empty() { std::filesystem::remove(dir_ / "riempitivo"); }

    // Makes the mounted disk read-only.
    bool makeReadOnly() {
        return ::mount(nullptr, dir_.c_str(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

  private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace support
