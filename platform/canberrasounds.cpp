#include "platform/canberrasounds.h"

#include <array>
#include <canberra.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

struct CanberraSounds::Shared {
    std::vector<std::string> folders;
    std::mutex mutex;
    std::condition_variable wake;       // the worker waits here for a request
    std::condition_variable ended;      // the destructor waits here for the worker's end
    std::optional<std::string> request; // the newest sound not taken yet
    bool connect = false;
    bool stop = false;
    bool finished = false;
};

namespace {

// Every sound is played under one id, so that cancelling it cuts whatever plays.
constexpr std::uint32_t kSoundId = 1;

std::uint32_t littleEndian32(const std::array<char, 8>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The `count` bytes of the file `fd` at `at`; false when the file holds fewer.
bool readAt(int fd, std::uintmax_t at, char* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(at));
        if (got <= 0)
            return false;
        into += got;
        at += static_cast<std::uintmax_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// True when `path` is a whole RIFF/WAVE file: a "fmt " chunk, then a "data" chunk that ends
// inside the file. libcanberra would play the part of a file cut short that is there. Read
// with the system's calls: a C++ file stream would set up the C++ locale, hundreds of kB that
// the game keeps for nothing else.
bool isWholeWave(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool whole = false;
    std::array<char, 8> header{};
    std::array<char, 4> wave{};
    if (::fstat(fd, &info) == 0 && readAt(fd, 0, header.data(), 8) &&
        readAt(fd, 8, wave.data(), 4) && std::string_view(header.data(), 4) == "RIFF" &&
        std::string_view(wave.data(), 4) == "WAVE") {
        const auto size = static_cast<std::uintmax_t>(info.st_size);
        bool format = false;
        for (std::uintmax_t at = 12; at + 8 <= size;) {
            if (!readAt(fd, at, header.data(), 8))
                break;
            const std::uintmax_t end = at + 8 + littleEndian32(header, 4);
            if (end > size)
                break;
            const std::string_view id(header.data(), 4);
            if (id == "fmt ") {
                format = end - at - 8 >= 16;
            } else if (id == "data") {
                whole = format;
                break;
            }
            at = end + (end & 1); // chunks are padded to an even length
        }
    }
    ::close(fd);
    return whole;
}

// The file `name` from the first of `folders` that holds it; empty when none does. With the
// system's stat(): the C++ file system library is pages of code the game needs for nothing
// else.
std::string find(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += name;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return path;
    }
    return {};
}

// The worker's libcanberra context, connected on first use and again after a failed attempt.
class Player {
  public:
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { close(); }

    // Connects to the sound server unless already connected; false when it cannot.
    bool open() {
        if (context_)
            return true;
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return false;
        }
        // Only the sound server: the ALSA driver would fight it for the device and write its
        // complaints on stderr.
        if (ca_context_set_driver(context_, "pulse") != CA_SUCCESS ||
            ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "quorvani",
                                    CA_PROP_APPLICATION_ID, "quorvani", nullptr) != CA_SUCCESS ||
            ca_context_open(context_) != CA_SUCCESS) {
            close();
            return false;
        }
        return true;
    }

    // Cuts what plays and starts `path`; silence when it is empty or not a whole WAVE file.
    void play(const std::string& path) {
        if (context_)
            ca_context_cancel(context_, kSoundId);
        if (path.empty() || !isWholeWave(path) || !open())
            return;
        // A server that died is reconnected by libcanberra itself; until then this fails at
        // once, and the sound is silence.
        ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
    }

    void close() {
        if (context_)
            ca_context_destroy(context_);
        context_ = nullptr;
    }

  private:
    ca_context* context_ = nullptr;
};

void work(const std::shared_ptr<CanberraSounds::Shared>& shared) {
    Player player;
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stop || shared->request || shared->connect; });
        if (shared->stop)
            break;
        std::optional<std::string> name = std::exchange(shared->request, std::nullopt);
        shared->connect = false;
        lock.unlock();
        if (name)
            player.play(find(shared->folders, *name));
        else
            player.open();
        lock.lock();
    }
    lock.unlock();
    player.close();
    lock.lock();
    shared->finished = true;
    shared->ended.notify_all();
}

} // namespace

CanberraSounds::CanberraSounds(std::vector<std::string> folders)
    : shared_(std::make_shared<Shared>()) {
    shared_->folders = std::move(folders);
    try {
        // The worker holds its own reference: if it outlives this object, nothing it touches
        // is freed under it.
        worker_ = std::thread([shared = shared_] { work(shared); });
    } catch (const std::system_error&) {
        // No thread to be had: the sounds are silence.
    }
}

CanberraSounds::~CanberraSounds() {
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_one();
    std::unique_lock lock(shared_->mutex);
    const bool finished = shared_->ended.wait_for(lock, std::chrono::milliseconds(200),
                                                  [&] { return shared_->finished; });
    lock.unlock();
    // A worker waiting for a stopped server may never come back: the process ends without it.
    if (finished)
        worker_.join();
    else
        worker_.detach();
}

void CanberraSounds::prepare() {
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->connect = true;
    }
    shared_->wake.notify_one();
}

void CanberraSounds::Suona(std::string_view nome) {
    if (!worker_.joinable())
        return;
    while (!nome.empty() && (nome.front() == '\\' || nome.front() == '/'))
        nome.remove_prefix(1);
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->request = std::string(nome);
    }
    shared_->wake.notify_one();
}

} // namespace platform
