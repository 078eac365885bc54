// The game's way of playing the verdict sounds, libcanberra (the desktop's event-sound library,
// platform::CanberraSounds), measured in one run. The path runs in a child process of this
// program, beside a child that plays nothing (the baseline), against a private
// PulseAudio server with a null sink when pulseaudio is installed. Printed:
//  - peak resident memory after the four sounds have played, and what the path added to it;
//  - start-up: the adapter's construction, and from it to the first sound's stream appearing on
//    the server; later sounds from the call to their stream;
//  - what a key press pays: the slowest and the median call that asks for a sound;
//  - the server killed or stopped (kill -STOP) under a sound, or stopped from the start: the
//    slowest call afterwards, how long the adapter took to go, how the process ended and how
//    long after its main returned;
//  - lines on stderr with no server at all;
//  - the code of each path and the shared libraries it brought into the process.
// Usage: bench_sounds [--runs N]   (runs of each path, 3 unless told)
#include "bench/benchclock.h"
#include "platform/ports.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchclock::nowNs;
using benchclock::report;

// The four sounds, played once each in order in the "play" scenario and then cycled by index
// modulo 4 in the burst; each trouble scenario plays the first one and then all four.
const char* const kSounds[] = {"a.wav", "aok.wav", "c.wav", "e.wav"};

// ---------------------------------------------------------------------------------------------
// The child: one path, one scenario.

// The sound path as the window sees it.
class Path {
  public:
    // Virtual so that the unique_ptr<Path> in child destroys the derived adapter, and destroy_ns
    // times that teardown.
    virtual ~Path() = default;
    // Called on the main thread through the timed lambda in child; how long it takes is what a key
    // press pays.
    virtual void suona(std::string_view name) = 0;
};

// The baseline: its column is the cost of a Qt GUI process that plays nothing, and the launcher
// subtracts its peak memory and its libraries from the other path's.
class NoSounds final : public Path {
  public:
    void suona(std::string_view) override {}
};

// The path's code lies in a module that only its child loads, built beside this program.
void* loadModule(const char* file) {
    // RTLD_NOW binds every symbol at load time, so load_ns includes that binding. RTLD_LOCAL keeps
    // the module's symbols out of the global scope. A null result leaves the path silent.
    return ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

class CanberraPath final : public Path {
  public:
    // Construction covers both loading the module and calling its factory; the launcher subtracts
    // load_ns from construct_ns to get the adapter's own share.
    explicit CanberraPath(const std::string& folder) {
        using Make = Sounds* (*)(const char*);
        const long long start = nowNs();
        void* module = loadModule(QUORVANI_CANBERRA_MODULE);
        // In the game the library is linked to the program and loaded with it.
        report("load_ns", nowNs() - start);
        // If the module or its factory symbol is missing, sounds_ stays null and suona does
        // nothing, so the run still finishes with the figures of a silent path.
        if (module)
            if (const auto make =
                    reinterpret_cast<Make>(::dlsym(module, "quorvani_bench_canberra")))
                sounds_.reset(make(folder.c_str()));
    }
    void suona(std::string_view name) override {
        if (sounds_)
            sounds_->Suona(name);
    }

  private:
    // Destroying this object is what destroy_ns measures in child.
    std::unique_ptr<Sounds> sounds_;
};

// Runs the event loop of the main thread for `ms`, as the window's would.
void pump(int ms) {
    // A fresh local loop that quits when the single-shot timer fires. The caller is held for `ms`
    // while queued Qt events on the main thread are delivered, as they would be between key
    // presses.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns the number on a "Name: value" line of /proc/self/status; atoll stops at the " kB" after
// it. Returns -1 when the field is absent, which shows later as "n/a".
long long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The trailing colon stops the prefix test from matching a longer field name that begins the
    // same way.
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size());
    return -1;
}

// The shared libraries mapped into this process, one line each on stdout ("lib PATH").
void reportLibraries() {
    // Each file-backed mapping line ends in its path. A library maps several segments, so the set
    // removes the repeats and also sorts the paths.
    std::ifstream in("/proc/self/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(in, line)) {
        const auto slash = line.find('/');
        // Anonymous regions such as [heap] have no slash and are skipped. Any path with ".so"
        // after the slash counts, which takes in versioned names such as libfoo.so.0.
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    for (const std::string& lib : libraries)
        std::printf("lib %s\n", lib.c_str());
    // Flushed at once, so the lines are already in the pipe if the launcher later kills the
    // process at its time limit.
    std::fflush(stdout);
}

// Every figure is a "key value" line written through report, and the launcher's run parses them.
// The t_* values are raw nowNs readings that the launcher compares with times it takes itself.
int child(int argc, char** argv) {
    // child PATH SCENARIO FOLDER [SERVER_PID]
    if (argc < 5)
        return 2;
    const std::string path = argv[2];
    const std::string scenario = argv[3];
    const std::string folder = argv[4];
    // Used only to signal the server in the "killed" and "stopped" scenarios; 0 otherwise.
    const pid_t server = argc > 5 ? static_cast<pid_t>(std::atol(argv[5])) : 0;
    report("t_main", nowNs());
    // Every child is a Qt GUI program, as the game is: what a path adds is what it adds to that.
    int qtArgc = 1;
    // Qt sees only argv[0] (qtArgc is 1), so the child's own arguments are never parsed as Qt
    // options.
    QGuiApplication app(qtArgc, argv);
    // Resident memory once the GUI application exists and before any path is built.
    report("rss_base_kb", statusKb("VmRSS"));

    // slowest is cleared once the server has been harmed, but calls keeps every call, so the
    // median covers the calls from before the harm as well.
    long long slowest = 0;
    std::vector<long long> calls;
    // Times one call and records it in calls and slowest. It returns the start time, so a sound's
    // start can be matched with the time its stream appears on the server.
    const auto timed = [&](Path& sounds, const char* name) {
        const long long start = nowNs();
        sounds.suona(name);
        const long long took = nowNs() - start;
        calls.push_back(took);
        slowest = std::max(slowest, took);
        return start;
    };

    // Reported as t_construct; the launcher looks for the first new stream at or after this
    // moment.
    const long long t0 = nowNs();
    std::unique_ptr<Path> sounds;
    if (path == "canberra")
        sounds = std::make_unique<CanberraPath>(folder);
    else
        sounds = std::make_unique<NoSounds>();
    report("construct_ns", nowNs() - t0);
    report("t_construct", t0);

    if (scenario == "play") {
        // Each sound gets 1200 ms of event loop, so its stream can appear before the next call.
        // t_suona_i marks when each call began.
        for (int i = 0; i < 4; ++i) {
            report(("t_suona_" + std::to_string(i)).c_str(), timed(*sounds, kSounds[i]));
            pump(1200);
        }
        // A burst, as from a key held down: only the key path's cost is of interest here.
        for (int i = 0; i < 50; ++i)
            timed(*sounds, kSounds[i % 4]);
        // Lets the burst's work settle before VmHWM (the peak resident memory) and the thread
        // count are read.
        pump(1200);
        report("rss_peak_kb", statusKb("VmHWM"));
        report("threads", statusKb("Threads"));
        // Only the play scenario lists libraries; the trouble runs report none.
        reportLibraries();
    } else {
        // "killed", "stopped": the server goes under the first sound; "prestopped": it was
        // stopped before this process started; "noserver": there is none.
        timed(*sounds, "a.wav");
        // Gives the first sound 400 ms to get under way before the server is killed or stopped.
        pump(400);
        if (scenario == "killed")
            ::kill(server, SIGKILL);
        else if (scenario == "stopped")
            ::kill(server, SIGSTOP);
        // From here, slowest counts only calls made after the harm. Five calls are recorded in
        // all, so the median is the third smallest of the five.
        slowest = 0;
        for (const char* name : kSounds) {
            timed(*sounds, name);
            pump(100);
        }
    }
    // Sorted so that the middle index gives the median; with the 54 calls of "play", index 27 is
    // the upper of the two middle values.
    std::sort(calls.begin(), calls.end());
    report("suona_max_ns", slowest);
    // calls is never empty here, because both branches make at least one timed call.
    report("suona_median_ns", calls[calls.size() / 2]);
    const long long destroyStart = nowNs();
    // The adapter is torn down before main returns, so its teardown is kept apart from process
    // exit. The launcher times process exit from t_end to reaping.
    sounds.reset();
    report("destroy_ns", nowNs() - destroyStart);
    report("t_end", nowNs());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The launcher.

std::optional<std::string> tool(const std::string& name) {
    // Walks the PATH entries as a shell would and returns the first executable named `name`; falls
    // back to /usr/bin:/bin when PATH is unset; nullopt if none is found.
    const char* path = std::getenv("PATH");
    std::stringstream rest(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(rest, dir, ':')) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

// Everything one child run produced, parsed from its pipes, plus the launcher's own timestamps and
// the wait status.
struct Outcome {
    std::map<std::string, long long> figures; // "key value" lines of stdout
    std::vector<std::string> libraries;
    std::vector<std::string> stderrLines;
    // Taken just before fork. tReaped is taken when a non-blocking waitpid first sees the child
    // gone. Both are read from the same nowNs clock as the child's t_* figures.
    long long tFork = 0;
    long long tReaped = 0;
    std::optional<int> status; // none: killed after the time limit
};

// Runs `argv` with `env` added, reading its stdout and stderr, for at most `limit_ms`.
Outcome run(const std::vector<std::string>& argv,
            const std::vector<std::pair<std::string, std::string>>& env, int limitMs,
            const std::string& outFile = "") {
    Outcome outcome;
    int out[2];
    int err[2];
    // O_CLOEXEC on all four ends: dup2 does not copy that flag, so only the copies on stdout and
    // stderr survive exec into the program.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return outcome;
    outcome.tFork = nowNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        // With outFile set, stdout and stderr both go to that file and the pipes get nothing, so
        // the Outcome has no figures or lines.
        const int target =
            outFile.empty() ? out[1] : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(target, STDOUT_FILENO);
        ::dup2(outFile.empty() ? err[1] : target, STDERR_FILENO);
        // execv takes a null-terminated char* array and does not search PATH, so argv[0] must
        // already be a path.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string text[2];
    int fds[2] = {out[0], err[0]};
    // For example, limitMs 20000 puts the deadline 20,000,000,000 ns after tFork.
    const long long deadline = outcome.tFork + limitMs * 1'000'000LL;
    int status = 0;
    bool reaped = false;
    // Polls the pipes for up to 1 ms, then does a non-blocking waitpid. Output is drained while
    // the child runs, since a full pipe would block it, and its exit is seen within about a
    // millisecond.
    while (!reaped && nowNs() < deadline) {
        pollfd p[2];
        int n = 0;
        for (int fd : fds)
            if (fd >= 0)
                p[n++] = {fd, POLLIN, 0};
        // Only ends still open are polled. A read of 0 (end of file) or an error closes that end
        // and marks it -1.
        if (n > 0 && ::poll(p, nfds_t(n), 1) > 0)
            for (int i = 0; i < n; ++i) {
                if (!p[i].revents)
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(p[i].fd, buffer, sizeof buffer);
                const int which = p[i].fd == fds[0] ? 0 : 1;
                if (got > 0) {
                    text[which].append(buffer, std::size_t(got));
                } else {
                    ::close(fds[which]);
                    fds[which] = -1;
                }
            }
        else if (n == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.tReaped = nowNs();
            reaped = true;
        }
    }
    // Past the deadline the child is killed and reaped, but status stays empty, which endText
    // reports as hung.
    if (!reaped) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else {
        outcome.status = status;
    }
    // After reaping, whatever is left in the pipes is read up to end of file.
    for (int fd : fds)
        if (fd >= 0) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
                text[fd == fds[0] ? 0 : 1].append(buffer, std::size_t(got));
            ::close(fd);
        }
    // Lines beginning "lib " become libraries. Every other line is read as a word and an integer;
    // lines that fail to parse are dropped, and a repeated key keeps its last value.
    std::istringstream lines(text[0]);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("lib ", 0) == 0) {
            outcome.libraries.push_back(line.substr(4));
            continue;
        }
        std::istringstream words(line);
        std::string key;
        long long value = 0;
        if (words >> key >> value)
            outcome.figures[key] = value;
    }
    std::istringstream errors(text[1]);
    while (std::getline(errors, line))
        outcome.stderrLines.push_back(line);
    return outcome;
}

// A private PulseAudio server with a null sink, started afresh for each scenario that harms it.
class Server {
  public:
    explicit Server(const fs::path& folder) : folder_(folder) {
        // The folder is wiped first so that a socket left by an earlier server cannot pass for the
        // new one's.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        socket_ = (folder_ / "run" / "native").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // HOME and PulseAudio's state and runtime paths all point into the folder. The
            // inherited PULSE_SERVER is removed from the server's environment.
            const std::string home = folder_.string();
            const std::string run = (folder_ / "run").string();
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("PULSE_STATE_PATH", home.c_str(), 1);
            ::setenv("PULSE_RUNTIME_PATH", run.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            ::unsetenv("PULSE_SERVER");
            const int log = ::open((folder_ / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            // The native protocol listens on the folder's socket with anonymous authentication, so
            // pactl and the child connect without a cookie.
            const std::string native =
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
            // Dereferenced without a check: the launcher builds a Server only after it has found
            // both pulseaudio and pactl.
            const std::string program = *tool("pulseaudio");
            ::execl(program.c_str(), program.c_str(), "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--system=false", "--disable-shm=yes", "-L", native.c_str(), "-L",
                    "module-null-sink sink_name=bench_sink", "-L", "module-always-sink", nullptr);
            ::_exit(127);
        }
        // Up to 100 tries, 100 ms apart. The server is ready once its socket exists and `pactl
        // info` exits 0. If it never is, ready_ stays false.
        for (int i = 0; i < 100; ++i) {
            if (fs::exists(socket_)) {
                const Outcome info =
                    run({*tool("pactl"), "--server=" + address(), "info"}, {}, 5000);
                if (info.status && WIFEXITED(*info.status) && WEXITSTATUS(*info.status) == 0) {
                    ready_ = true;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // SIGKILL ends the server even while it is stopped by SIGSTOP. It is then reaped and its
    // folder removed, with errors ignored.
    ~Server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    // The "unix:" form taken by both PULSE_SERVER and pactl's --server.
    std::string address() const { return "unix:" + socket_; }

  private:
    fs::path folder_;
    std::string socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The times at which new streams (sink inputs) appeared on a server, as `pactl subscribe`
// tells them, line by line.
class StreamWatch {
  public:
    // Runs `pactl subscribe` against the server and starts a reader thread that timestamps each
    // line announcing a new sink input.
    explicit StreamWatch(const std::string& address) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(out[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            const std::string program = *tool("pactl");
            const std::string server = "--server=" + address;
            ::execl(program.c_str(), program.c_str(), server.c_str(), "subscribe", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // The timestamp is taken when a chunk arrives, so every line in one chunk shares it. An
        // incomplete last line stays in pending until the next read.
        reader_ = std::thread([this, fd = out[0]] {
            std::string pending;
            char buffer[1024];
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
                const long long at = nowNs();
                pending.append(buffer, std::size_t(got));
                std::size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    // Compares the first 25 characters, the length of the prefix.
                    if (pending.compare(0, 25, "Event 'new' on sink-input") == 0) {
                        const std::lock_guard lock(mutex_);
                        times_.push_back(at);
                    }
                    pending.erase(0, end + 1);
                }
            }
            ::close(fd);
        });
        // Streams created before pactl has subscribed would be missed, so construction waits 300
        // ms first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // subscribed by then
    }
    ~StreamWatch() {
        // Killing pactl first closes the pipe's write end, so the reader's read returns 0 and its
        // loop ends; joining before the kill would block.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
    }
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;

    // The first new stream at or after `t`; nothing if none.
    std::optional<long long> firstAfter(long long t) {
        // times_ grows in reading order, so the first entry at or after t is the earliest such
        // stream.
        const std::lock_guard lock(mutex_);
        for (long long at : times_)
            if (at >= t)
                return at;
        return std::nullopt;
    }
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return times_.size();
    }

  private:
    pid_t pid_ = -1;
    std::thread reader_;
    // Guards times_, which the reader thread appends to while the launcher queries it.
    std::mutex mutex_;
    std::vector<long long> times_;
};

// The upper middle value for an even count, e.g. {1, 5, 2, 8} gives 5; -1 for no values.
double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string figure(double value, const char* format) {
    // Every negative value prints as "n/a". That is how the -1 of a missing figure reaches the
    // table, and it also covers an "added" peak below the baseline's.
    if (value < 0)
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string endText(const Outcome& o) {
    // No status means run killed the child at its deadline; the launcher always passes 20000 ms.
    // sigabbrev_np gives the signal's name without "SIG".
    if (!o.status)
        return "hung, killed at 20 s";
    if (WIFSIGNALED(*o.status))
        return std::string("signal ") + sigabbrev_np(WTERMSIG(*o.status));
    return "exit " + std::to_string(WEXITSTATUS(*o.status));
}

double figureOf(const Outcome& o, const char* key) {
    const auto it = o.figures.find(key);
    // -1 for a key the child never reported.
    return it == o.figures.end() ? -1.0 : double(it->second);
}

// Lines of `file` under the source folder; -1 when it is not there.
long long lines(const std::string& file) {
    std::ifstream in(std::string(QUORVANI_SOURCE_DIR) + "/" + file);
    if (!in)
        return -1;
    // Counts newline characters, so a last line with no newline is not counted.
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

long long sum(std::initializer_list<long long> parts) {
    long long total = 0;
    for (long long p : parts) {
        // A single missing file (-1) makes the whole total -1, which later shows as "n/a".
        if (p < 0)
            return -1;
        total += p;
    }
    return total;
}

void row(const char* label, const std::vector<std::string>& cells) {
    // The label is left-aligned in 46 columns and each cell right-aligned in 22.
    std::printf("%-46s", label);
    for (const std::string& c : cells)
        std::printf(" %22s", c.c_str());
    std::printf("\n");
}

// One figure per path: the median of its runs, "n/a" when it has none.
void medianRow(const char* label, const std::vector<std::string>& paths,
               std::map<std::string, std::map<std::string, std::vector<double>>>& runs,
               const char* key, const char* format) {
    std::vector<std::string> cells;
    for (const std::string& path : paths)
        cells.push_back(figure(median(runs[path][key]), format));
    row(label, cells);
}

int launcher(const std::string& self, int runs) {
    const std::string folder = QUORVANI_SOUNDS_DIR;
    // Both tools are needed; without them only the "noserver" scenario runs.
    const bool pulse = tool("pulseaudio") && tool("pactl");
    // Named after the launcher's pid, so two runs at once use separate folders.
    const fs::path scratch =
        fs::temp_directory_path() / ("bench-sounds-" + std::to_string(::getpid()));
    // The children's own runtime folder, so that Qt has nothing to say about a missing one.
    const std::string runtime = (scratch / "runtime").string();
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // "none" comes first; the added-memory and added-library figures are measured against it.
    std::vector<std::string> paths = {"none", "canberra"};
    std::printf("sound: %s; %d run(s) of each path, medians shown\n",
                pulse ? "a private PulseAudio server with a null sink"
                      : "no pulseaudio here, so only the figures without a server",
                runs);

    // name -> figure -> one value a run
    std::map<std::string, std::map<std::string, std::vector<double>>> fig;
    std::map<std::string, std::vector<std::string>> libraries;
    std::map<std::string, std::vector<std::string>> playErrors;
    // Each run of each path gets a fresh server and stream watcher, so every stream counted
    // belongs to that child alone.
    for (int r = 0; pulse && r < runs; ++r)
        for (const std::string& path : paths) {
            // The same folder each time; the previous Server removed it when it went out of scope.
            const Server server(scratch / "server");
            if (!server.ready()) {
                std::printf("the private server did not start\n");
                return 1;
            }
            StreamWatch streams(server.address());
            const Outcome o = run({self, "child", path, "play", folder},
                                  {{"PULSE_SERVER", server.address()},
                                   {"QT_QPA_PLATFORM", "offscreen"},
                                   {"XDG_RUNTIME_DIR", runtime}},
                                  20000);
            auto& f = fig[path];
            f["peak"].push_back(figureOf(o, "rss_peak_kb") / 1024);
            f["base"].push_back(figureOf(o, "rss_base_kb") / 1024);
            // Milliseconds from just before fork to the child's main.
            f["exec"].push_back(double(figureOf(o, "t_main") - double(o.tFork)) / 1e6);
            f["load"].push_back(figureOf(o, "load_ns") / 1e6);
            // Construction minus module loading, in microseconds. max(0, …) turns the -1 that
            // "none" reports for load_ns into 0.
            f["construct"].push_back(
                (figureOf(o, "construct_ns") - std::max(0.0, figureOf(o, "load_ns"))) / 1e3);
            f["max"].push_back(figureOf(o, "suona_max_ns") / 1e3);
            f["median"].push_back(figureOf(o, "suona_median_ns") / 1e3);
            f["destroy"].push_back(figureOf(o, "destroy_ns") / 1e6);
            f["threads"].push_back(figureOf(o, "threads"));
            f["libs"].push_back(double(o.libraries.size()));
            // Only the last run's list is kept per path, as is the stderr text.
            libraries[path] = o.libraries;
            playErrors[path] = o.stderrLines;
            f["stderr"].push_back(double(o.stderrLines.size()));
            const auto t0 = static_cast<long long>(figureOf(o, "t_construct"));
            // E.g. t_construct at 5.000 s and a stream at 5.080 s give 80 ms. Skipped for "none",
            // which makes no streams.
            if (const auto first = streams.firstAfter(t0); first && path != "none")
                f["first"].push_back(double(*first - t0) / 1e6);
            for (int i = 1; i < 4; ++i) {
                const auto t =
                    static_cast<long long>(figureOf(o, ("t_suona_" + std::to_string(i)).c_str()));
                // A stream counts only within 1 s of its call, so a sound that made no stream is
                // not paired with the next sound's stream about 1.2 s later.
                if (const auto at = streams.firstAfter(t); at && *at - t < 1'000'000'000LL)
                    f["later"].push_back(double(*at - t) / 1e6);
            }
            // Every sink input the server announced during this run.
            f["streams"].push_back(double(streams.count()));
        }
    // The peak each path added to the baseline's.
    for (const std::string& path : paths)
        for (std::size_t i = 0; i < fig[path]["peak"].size() && i < fig["none"]["peak"].size(); ++i)
            fig[path]["added"].push_back(fig[path]["peak"][i] - fig["none"]["peak"][i]);

    std::printf("\n");
    row("", paths);
    if (pulse) {
        std::printf("-- four sounds played, then a burst of 50 calls\n");
        medianRow("peak RSS after the sounds (MB)", paths, fig, "peak", "%.1f");
        medianRow("  added to the baseline's peak (MB)", paths, fig, "added", "%.1f");
        medianRow("process start to main (ms)", paths, fig, "exec", "%.1f");
        medianRow("libcanberra's module loaded (ms)", paths, fig, "load", "%.1f");
        medianRow("adapter constructed (us)", paths, fig, "construct", "%.0f");
        medianRow("construction to 1st sound's stream (ms)", paths, fig, "first", "%.1f");
        medianRow("later call to its sound's stream (ms)", paths, fig, "later", "%.1f");
        medianRow("Suona call, median (us)", paths, fig, "median", "%.1f");
        medianRow("Suona call, slowest (us)", paths, fig, "max", "%.0f");
        medianRow("adapter destroyed (ms)", paths, fig, "destroy", "%.1f");
        medianRow("threads after the sounds", paths, fig, "threads", "%.0f");
        medianRow("shared libraries mapped", paths, fig, "libs", "%.0f");
        medianRow("lines on stderr", paths, fig, "stderr", "%.0f");
    }

    // The server in trouble: killed or stopped under the first sound, stopped from the start,
    // or not there at all.
    struct Trouble {
        const char* name;
        const char* scenario;
        const char* label;
    };
    const Trouble troubles[] = {{"killed", "killed", "server killed under a sound"},
                                {"stopped", "stopped", "server stopped under a sound"},
                                {"prestopped", "prestopped", "server stopped from the start"},
                                {"noserver", "noserver", "no server at all"}};
    for (const Trouble& t : troubles) {
        if (!pulse && std::string(t.scenario) != "noserver")
            continue;
        // One cell per path for each row of this scenario.
        std::vector<std::string> suona, destroy, end, exitMs, errors;
        std::vector<std::string> firstError;
        for (const std::string& path : paths) {
            std::optional<Server> server;
            // For "noserver", PULSE_SERVER points at a socket that does not exist and the pid
            // passed is 0.
            std::string address = "unix:/nonexistent/bench-sounds-no-server";
            if (std::string(t.scenario) != "noserver") {
                // The optional destroys this server at the end of the iteration, so every path
                // starts with its own.
                server.emplace(scratch / "server");
                address = server->address();
                // Stopped before the child starts, so every call from the child meets a server
                // that is already frozen.
                if (std::string(t.scenario) == "prestopped")
                    ::kill(server->pid(), SIGSTOP);
            }
            const Outcome o = run({self, "child", path, t.scenario, folder,
                                   std::to_string(server ? server->pid() : 0)},
                                  {{"PULSE_SERVER", address},
                                   {"QT_QPA_PLATFORM", "offscreen"},
                                   {"XDG_RUNTIME_DIR", runtime}},
                                  20000);
            suona.push_back(figure(figureOf(o, "suona_max_ns") / 1e3, "%.0f us"));
            destroy.push_back(figure(figureOf(o, "destroy_ns") / 1e6, "%.1f ms"));
            end.push_back(endText(o));
            const double tEnd = figureOf(o, "t_end");
            // From the child's t_end, reported after the adapter was destroyed, to the launcher
            // seeing the process reaped. "n/a" when it hung or never reported t_end.
            exitMs.push_back(
                o.status && tEnd > 0 ? figure((double(o.tReaped) - tEnd) / 1e6, "%.1f ms") : "n/a");
            errors.push_back(std::to_string(o.stderrLines.size()));
            firstError.push_back(o.stderrLines.empty() ? "" : o.stderrLines.front());
        }
        std::printf("-- %s\n", t.label);
        row("  slowest Suona call afterwards", suona);
        row("  adapter destroyed", destroy);
        row("  main returned to process gone", exitMs);
        row("  how the process ended", end);
        row("  lines on stderr", errors);
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (!firstError[i].empty())
                std::printf("  first stderr line of %s: %s\n", paths[i].c_str(),
                            firstError[i].c_str());
    }

    // What each path is made of and brings along.
    std::printf("-- code and dependencies\n");
    // -1 if either file is missing, which shows as "n/a".
    const long long canberraLines =
        sum({lines("platform/canberrasounds.h"), lines("platform/canberrasounds.cpp")});
    std::vector<std::string> code;
    for (const std::string& path : paths)
        code.push_back(path == "none" ? "0" : figure(double(canberraLines), "%.0f"));
    row("lines of the adapter (C++)", code);
    if (pulse) {
        // The baseline's libraries from its last play run. Another path's additions are the
        // libraries not in this set; their sizes are summed from the files on disk, and any that
        // can't be read count as 0.
        const std::set<std::string> base(libraries["none"].begin(), libraries["none"].end());
        std::vector<std::string> added;
        std::map<std::string, std::vector<std::string>> names;
        for (const std::string& path : paths) {
            long long bytes = 0;
            for (const std::string& lib : libraries[path])
                if (!base.count(lib)) {
                    names[path].push_back(fs::path(lib).filename().string());
                    std::error_code error;
                    const auto size = fs::file_size(lib, error);
                    bytes += error ? 0 : static_cast<long long>(size);
                }
            added.push_back(std::to_string(names[path].size()) + " libs, " +
                            figure(double(bytes) / (1024 * 1024), "%.1f MB"));
        }
        row("shared libraries added to the baseline's", added);
        for (const std::string& path : paths)
            if (!names[path].empty()) {
                std::printf("  %s adds:", path.c_str());
                for (const std::string& n : names[path])
                    std::printf(" %s", n.c_str());
                std::printf("\n");
            }
    }
    std::error_code ignored;
    // Also removes the children's runtime folder.
    fs::remove_all(scratch, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The launcher re-runs this same binary with "child" as its first argument, and that argument
    // routes the process here.
    if (argc > 1 && std::strcmp(argv[1], "child") == 0)
        return child(argc, argv);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    // An absolute path to this binary, since execv in run needs a path and does not search PATH.
    const std::string self = fs::canonical("/proc/self/exe").string();
    return launcher(self, runs);
}
