// The verdict sounds through libcanberra as a listener hears them: played into a private
// PulseAudio server with a silent sink, recorded from the sink's monitor and measured with sox.
// And the game's side of a missing or hung server, watched from outside on a probe program:
// every call returns at once, nothing is written on stderr, the end is prompt and clean.
// Where no private server can start, the tests that need one say so and are skipped.
#include "platform/canberrasounds.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

std::string soundsFolder() {
    return QUORVANI_ASSETS_DIR "/data";
}

std::optional<std::string> tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return std::nullopt;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// A child process started with `argv` and `env` added to ours; its stdout and stderr go to
// pipes (read by finish) or to files.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const Environment& env,
          const std::string& outFile = "", const std::string& errFile = "") {
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (outFile.empty() && ::pipe2(out, O_CLOEXEC) != 0)
            return;
        if (errFile.empty() && ::pipe2(err, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            const auto route = [](const std::string& file, int pipeEnd, int target) {
                const int fd = file.empty()
                                   ? pipeEnd
                                   : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(fd, target);
            };
            route(outFile, out[1], STDOUT_FILENO);
            route(errFile, err[1], STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        for (int fd : {out[1], err[1]})
            if (fd >= 0)
                ::close(fd);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        kill(SIGKILL);
        wait(5s);
        for (int fd : {out_, err_})
            if (fd >= 0)
                ::close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !status_; }
    void kill(int signal) const {
        if (running())
            ::kill(pid_, signal);
    }

    // Waits up to `limit` for the end; its wait status, or nothing if it still runs.
    std::optional<int> wait(Steady::duration limit) {
        const auto deadline = Steady::now() + limit;
        while (running()) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_ || (done < 0 && errno == ECHILD))
                status_ = status;
            else if (Steady::now() > deadline)
                break;
            else
                std::this_thread::sleep_for(5ms);
        }
        return status_;
    }

    // Reads both pipes to their end (up to `limit`), then waits for the process.
    std::optional<int> finish(Steady::duration limit) {
        const auto deadline = Steady::now() + limit;
        for (;;) {
            std::vector<pollfd> open;
            for (int fd : {out_, err_})
                if (fd >= 0)
                    open.push_back({fd, POLLIN, 0});
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            if (open.empty() || left.count() <= 0 ||
                ::poll(open.data(), open.size(), static_cast<int>(left.count())) <= 0)
                break;
            for (const pollfd& p : open) {
                if (!p.revents)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                int& fd = p.fd == out_ ? out_ : err_;
                std::string& text = p.fd == out_ ? stdout_ : stderr_;
                if (n > 0) {
                    text.append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        return wait(std::max(Steady::duration(0), deadline - Steady::now()));
    }

    const std::string& standardOutput() const { return stdout_; }
    const std::string& standardError() const { return stderr_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
    std::string stdout_;
    std::string stderr_;
};

// Runs a program to its end and gives back its stdout and stderr together.
std::string output(const std::vector<std::string>& argv, const Environment& env = {}) {
    Child child(argv, env);
    child.finish(20s);
    return child.standardOutput() + child.standardError();
}

// A PulseAudio server of this test's own, with one silent sink; it dies with the test.
class PrivateServer {
  public:
    PrivateServer() {
        for (const char* needed : {"pulseaudio", "pactl"})
            if (!tool(needed)) {
                failure_ = std::string(needed) + " is not installed";
                return;
            }
        char pattern[] = "/tmp/quorvani-pulse-XXXXXX";
        if (!::mkdtemp(pattern)) {
            failure_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        const fs::path runtime = folder_ / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        socket_ = (runtime / "native").string();
        const Environment env = {{"PULSE_RUNTIME_PATH", runtime.string()},
                                 {"XDG_RUNTIME_DIR", runtime.string()},
                                 {"HOME", folder_.string()},
                                 {"PULSE_STATE_PATH", folder_.string()}};
        // Its log goes to a file: an unread pipe would fill up and stall it.
        const std::string log = (folder_ / "pulseaudio.log").string();
        server_ = std::make_unique<Child>(
            std::vector<std::string>{
                *tool("pulseaudio"), "-n", "--daemonize=no", "--exit-idle-time=-1",
                "--system=false", "--disable-shm=yes", "-L",
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                "module-null-sink sink_name=quorvani_sink", "-L", "module-always-sink"},
            env, log, log);
        // The socket is there before the server answers on it: wait for a client to be served.
        for (int i = 0; i < 100 && server_->running(); ++i) {
            if (fs::exists(socket_)) {
                Child probe({*tool("pactl"), "--server=" + address(), "info"}, {});
                const auto status = probe.finish(5s);
                if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                    return;
            }
            server_->wait(100ms);
        }
        std::ifstream in(log);
        failure_ = "no PulseAudio server could start here: " +
                   std::string(std::istreambuf_iterator<char>(in), {});
    }
    ~PrivateServer() {
        server_.reset();
        std::error_code ignored;
        if (!folder_.empty())
            fs::remove_all(folder_, ignored);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why there is no server; empty when it runs.
    const std::string& failure() const { return failure_; }
    std::string address() const { return "unix:" + socket_; }
    pid_t pid() const { return server_ ? server_->pid() : -1; }
    void signal(int number) const {
        if (server_)
            server_->kill(number);
    }
    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
    std::string socket_;
    std::unique_ptr<Child> server_;
    std::string failure_;
};

// One figure of `sox ... stat`, such as "Length (seconds)".
std::optional<double> statFigure(const std::string& report, const std::string& label) {
    const auto at = report.find(label + ":");
    if (at == std::string::npos)
        return std::nullopt;
    try {
        return std::stod(report.substr(at + label.size() + 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Silence under 0.5% of full scale at both ends is cut off before measuring.
const std::vector<std::string> kTrimSilence = {"silence", "1", "0.005", "0.5%", "reverse",
                                               "silence", "1", "0.005", "0.5%", "reverse"};

class HeardSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* needed : {"parec", "sox"})
            if (!tool(needed)) {
                skipReason = std::string(needed) + " is not installed";
                return;
            }
        server = std::make_unique<PrivateServer>();
        if (!server->failure().empty()) {
            skipReason = server->failure();
            return;
        }
        // The adapters of this test program connect to the private server only.
        ::setenv("PULSE_SERVER", server->address().c_str(), 1);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    // Records the sink while `play` runs and `ms` milliseconds after; the recording's path.
    static std::string record(const std::string& name, const std::function<void()>& play,
                              std::chrono::milliseconds length) {
        const std::string out = (server->folder() / name).string();
        Child recorder({*tool("parec"), "--server=" + server->address(), "-d",
                        "quorvani_sink.monitor", "--latency-msec=20", "--file-format=wav", out},
                       {}, "/dev/null", "/dev/null");
        // The monitor may take a while to deliver its first data: play once it records.
        const auto size = [&] {
            std::error_code error;
            const auto bytes = fs::file_size(out, error);
            return error ? 0 : bytes;
        };
        for (int i = 0; i < 100 && size() < 4096; ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_GE(size(), 4096u) << "the recorder got nothing from the sink";
        play();
        std::this_thread::sleep_for(length);
        recorder.kill(SIGTERM); // parec closes the file properly on SIGTERM
        EXPECT_TRUE(recorder.wait(5s));
        return out;
    }

    // `sox file -n [effects] stat` and its report.
    static std::string soxStat(const std::string& file, const std::vector<std::string>& effects) {
        std::vector<std::string> argv = {*tool("sox"), file, "-n"};
        argv.insert(argv.end(), effects.begin(), effects.end());
        argv.push_back("stat");
        return output(argv);
    }

    // The recording `file` with its leading silence cut off.
    static std::string trimmedStart(const std::string& file) {
        const std::string trimmed = file + ".trimmed.wav";
        output({*tool("sox"), file, trimmed, "silence", "1", "0.005", "0.5%"});
        return trimmed;
    }

    static inline std::unique_ptr<PrivateServer> server;
    static inline std::string skipReason;
};

// The name as the game may give it: bare, or with the separator of the original paths.
TEST_F(HeardSounds, EachVerdictSoundIsHeardWhole) {
    platform::CanberraSounds sounds({"/nonexistent/quorvani", soundsFolder()});
    for (const std::string name : {"a.wav", "\\aok.wav", "/c.wav", "e.wav"}) {
        SCOPED_TRACE(name);
        const std::string bare = name.substr(name.find_first_not_of("\\/"));
        const std::string heard = record(
            "heard-" + bare, [&] { sounds.Suona(name); }, 1500ms);
        const auto expected =
            statFigure(soxStat(soundsFolder() + "/" + bare, kTrimSilence), "Length (seconds)");
        const std::string report = soxStat(heard, kTrimSilence);
        const auto length = statFigure(report, "Length (seconds)");
        const auto peak = statFigure(report, "Maximum amplitude");
        ASSERT_TRUE(expected && length && peak) << report;
        EXPECT_GT(*peak, 0.1) << "the sound reached the sink";
        EXPECT_NEAR(*length, *expected, 0.06) << report;
    }
}

// e.wav slides below 400 Hz for half a second; a.wav has nothing under 1 kHz. Once a.wav has
// started, nothing low may be heard any more.
TEST_F(HeardSounds, ANewSoundCutsTheOneStillPlaying) {
    platform::CanberraSounds sounds({soundsFolder()});
    const std::string heard = record(
        "switch.wav",
        [&] {
            sounds.Suona("e.wav");
            std::this_thread::sleep_for(150ms);
            sounds.Suona("a.wav");
        },
        1500ms);
    const std::string trimmed = trimmedStart(heard);
    const std::vector<std::string> lowPass = {"sinc", "-450"};
    std::vector<std::string> first = {"trim", "0.02", "0.1"};
    std::vector<std::string> later = {"trim", "0.3", "0.2"};
    first.insert(first.end(), lowPass.begin(), lowPass.end());
    later.insert(later.end(), lowPass.begin(), lowPass.end());
    const auto lowAlone = statFigure(soxStat(trimmed, first), "RMS     amplitude");
    const std::string laterReport = soxStat(trimmed, later);
    const auto lowLater = statFigure(laterReport, "RMS     amplitude");
    ASSERT_TRUE(lowAlone && lowLater) << laterReport;
    EXPECT_GT(*lowAlone, 0.02) << "e.wav was heard first";
    EXPECT_LT(*lowLater, 0.1 * *lowAlone) << "e.wav went on under a.wav";
}

struct BadFile {
    const char* name;
    // Puts the bad x.wav into `folder`, given the bytes of a good sound.
    std::function<void(const fs::path& folder, const std::string& good)> make;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class SoundsThatCannotPlay : public HeardSounds, public ::testing::WithParamInterface<BadFile> {};

// The bad sound is asked for while e.wav plays: it cuts e.wav and is itself silence.
TEST_P(SoundsThatCannotPlay, AreSilenceAndStillCutTheSoundPlaying) {
    const fs::path folder = server->folder() / GetParam().name;
    fs::create_directories(folder);
    fs::copy_file(soundsFolder() + "/e.wav", folder / "e.wav");
    std::ifstream in(soundsFolder() + "/a.wav", std::ios::binary);
    GetParam().make(folder, std::string(std::istreambuf_iterator<char>(in), {}));

    platform::CanberraSounds sounds({folder.string()});
    const std::string heard = record(
        std::string(GetParam().name) + ".wav",
        [&] {
            sounds.Suona("e.wav");
            std::this_thread::sleep_for(150ms);
            sounds.Suona("x.wav");
        },
        1500ms);
    const std::string trimmed = trimmedStart(heard);
    const auto first = statFigure(soxStat(trimmed, {"trim", "0", "0.1"}), "RMS     amplitude");
    const std::string laterReport = soxStat(trimmed, {"trim", "0.3"});
    const auto later = statFigure(laterReport, "Maximum amplitude");
    ASSERT_TRUE(first && later) << laterReport;
    EXPECT_GT(*first, 0.02) << "e.wav was heard first";
    EXPECT_LT(*later, 0.01) << laterReport;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundsThatCannotPlay,
    ::testing::Values(BadFile{"missing", [](const fs::path&, const std::string&) {}},
                      BadFile{"cut_in_its_samples",
                              [](const fs::path& f, const std::string& good) {
                                  writeFile(f / "x.wav", good.substr(0, good.size() / 2));
                              }},
                      BadFile{"cut_in_its_header",
                              [](const fs::path& f, const std::string& good) {
                                  writeFile(f / "x.wav", good.substr(0, 30));
                              }},
                      BadFile{"not_a_sound",
                              [](const fs::path& f, const std::string&) {
                                  writeFile(f / "x.wav", std::string(5000, 'Z'));
                              }},
                      BadFile{"a_folder",
                              [](const fs::path& f, const std::string&) {
                                  fs::create_directory(f / "x.wav");
                              }},
                      BadFile{"unreadable",
                              [](const fs::path& f, const std::string& good) {
                                  // As root the mode is no obstacle; the file is then garbage as
                                  // well.
                                  writeFile(f / "x.wav", std::string(100, 'Z') + good.substr(100));
                                  fs::permissions(f / "x.wav", fs::perms::none);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// What the probe program reports and how it ended.
struct ProbeRun {
    std::optional<int> status;
    std::string out;
    std::string err;
    double seconds = 0;
};

ProbeRun runProbe(const std::string& server, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {QUORVANI_SOUNDS_PROBE, soundsFolder()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const auto start = Steady::now();
    Child probe(argv, {{"PULSE_SERVER", server}});
    ProbeRun run;
    run.status = probe.finish(20s);
    run.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    run.out = probe.standardOutput();
    run.err = probe.standardError();
    return run;
}

// The number after the first "<name> " of the probe's output that is followed by digits.
// Read by hand: GCC 12 warns inside std::regex when built with the sanitizers.
std::optional<long long> probeFigure(const std::string& out, const std::string& name) {
    const std::string key = name + " ";
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        const char* first = out.data() + at + key.size();
        long long value = 0;
        const auto [end, error] = std::from_chars(first, out.data() + out.size(), value);
        if (error == std::errc() && end != first && *first != '-')
            return value;
    }
    return std::nullopt;
}

// The probe plays six sounds with 0.9 s of pauses between them; anything much longer than that
// is a wait for the server. The bounds are loose: they tell a hang from a slow machine.
void expectPromptCleanEnd(const ProbeRun& run) {
    ASSERT_TRUE(run.status) << "the process did not end";
    ASSERT_TRUE(WIFEXITED(*run.status)) << "ended by signal " << WTERMSIG(*run.status);
    EXPECT_EQ(WEXITSTATUS(*run.status), 0);
    EXPECT_EQ(run.err, "") << "nothing on stderr";
    const auto suona = probeFigure(run.out, "suona_max_us");
    const auto destroy = probeFigure(run.out, "destroy_ms");
    ASSERT_TRUE(suona && destroy) << run.out;
    EXPECT_LT(*suona, 50'000) << "a sound was asked for and the caller waited";
    EXPECT_LT(*destroy, 1000) << "the sounds took long to go";
    EXPECT_LT(run.seconds, 3.0) << "the process took long to end";
}

TEST(SoundsWithoutServer, NoServerIsSilenceWithNothingOnStderr) {
    expectPromptCleanEnd(runProbe("unix:/nonexistent/quorvani-no-sound-server", {}));
}

struct HungServer {
    const char* name;
    int signal;
    bool fromTheStart; // else under the first sound
};

class SoundsWithHungServer : public ::testing::TestWithParam<HungServer> {};

TEST_P(SoundsWithHungServer, TheGameNeitherWaitsNorLingers) {
    PrivateServer server;
    if (!server.failure().empty())
        GTEST_SKIP() << server.failure();
    const HungServer row = GetParam();
    std::vector<std::string> extra;
    if (row.fromTheStart)
        server.signal(row.signal);
    else
        extra = {row.signal == SIGSTOP ? "stop" : "kill", std::to_string(server.pid())};
    expectPromptCleanEnd(runProbe(server.address(), extra));
    server.signal(SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Server, SoundsWithHungServer,
                         ::testing::Values(HungServer{"stopped_from_the_start", SIGSTOP, true},
                                           HungServer{"stopped_under_a_sound", SIGSTOP, false},
                                           HungServer{"killed_under_a_sound", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
