// The window benchmarks of the game against a same-content reference (a plain Qt Widgets
// program showing what the game shows) and a bare Qt window, run under one X server:
//  - start-up: the three started in turn, each timed from the launcher's clock just before it
//    is spawned to the end of its first paint (of the first exercise, for the game and the
//    reference), with the processor time and the peak resident memory each had at the paint;
//  - idle: the three left up side by side, the game having first played each of its four
//    verdict sounds and the reference its four, the countdown running; how often the threads
//    of each woke with the pointer outside the windows and then over the game, the processor
//    time each used and the peak resident memory of each at the end;
//  - latency: the offscreen program that times Enter, cmdNext and the countdown's tick, with
//    the history of the games kept;
//  - the progress window: its program started as the game's menu starts it, over a history of
//    a school year, timed from the spawn to the end of its first paint.
// Every figure is printed beside its target.
#include "bench/benchclock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Options {
    std::string bare;
    std::string reference;
    std::string game;
    std::string latency;
    std::string progressi;
    std::string storico;
    int runs = 20;
    int idleSeconds = 60;
    int latencyRuns = 200;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_window: %s\n", why.c_str());
    std::exit(EXIT_FAILURE);
}

// A child with its standard output on a pipe, read line by line.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> envText(extraEnv);
        for (char** e = environ; *e != nullptr; ++e)
            envText.emplace_back(*e);
        std::vector<char*> env;
        for (const std::string& e : envText)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        started_ = benchclock::nowNs();
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0)
            fail("cannot start " + argv[0] + ": " + std::strerror(rc));
        out_ = fds[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    pid_t pid() const { return pid_; }
    long long started() const { return started_; }

    // The next line of output, or nothing at the end of the output or after `timeoutMs`.
    std::optional<std::string> line(int timeoutMs) {
        const long long deadline = benchclock::nowNs() + timeoutMs * 1'000'000LL;
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return text;
            }
            const long long left = (deadline - benchclock::nowNs()) / 1'000'000;
            if (left <= 0)
                return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The line that starts with `key` and a blank, its words after the key.
    std::vector<std::string> expect(const std::string& key, int timeoutMs) {
        while (auto text = line(timeoutMs)) {
            std::istringstream words(*text);
            std::string first;
            words >> first;
            if (first != key)
                continue;
            std::vector<std::string> rest;
            for (std::string w; words >> w;)
                rest.push_back(w);
            return rest;
        }
        fail("no \"" + key + "\" line from pid " + std::to_string(pid_));
    }

    // Ends the child (it is told to stop unless it quits by itself) and returns its usage.
    // A child that has not ended ten seconds later is killed, and that is said.
    rusage finish(bool stop) {
        if (stop)
            kill(pid_, SIGTERM);
        int status = 0;
        rusage usage{};
        const long long deadline = benchclock::nowNs() + 10'000'000'000LL;
        pid_t ended = 0;
        while ((ended = wait4(pid_, &status, WNOHANG, &usage)) == 0 &&
               benchclock::nowNs() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool killed = ended == 0;
        if (killed) {
            std::printf("warning: pid %d did not end within 10 s; killed\n", pid_);
            kill(pid_, SIGKILL);
            ended = wait4(pid_, &status, 0, &usage);
        }
        if (ended < 0)
            fail("wait4");
        pid_ = -1;
        if (!stop && !killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            fail("a child did not end well");
        return usage;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    long long started_ = 0;
    std::string buffer_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct StartUp {
    double firstPaintMs; // from the launcher's clock before the spawn to the end of the paint
    double cpuMs;        // processor time of the child's threads up to the paint
    double peakMb;       // the child's peak resident memory at the paint
};

StartUp startOnce(const std::string& program, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, {});
    const std::vector<std::string> stamp = child.expect("painted", 30000);
    const long long painted = std::stoll(stamp.at(0));
    const rusage usage = child.finish(false);
    // A stamp without the processor time and the memory: those at the exit instead.
    if (stamp.size() < 3)
        return {(painted - child.started()) / 1e6,
                (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3,
                usage.ru_maxrss / 1024.0};
    return {(painted - child.started()) / 1e6, std::stoll(stamp.at(1)) / 1e6,
            std::stoll(stamp.at(2)) / 1024.0};
}

// Processor time of every thread of `pid`, living or ended, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos)
        fail("cannot read /proc/<pid>/stat");
    std::istringstream fields(all.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
        f.push_back(w);
    // After the name: state is field 3, utime 14 and stime 15.
    const double ticks = std::stod(f.at(11)) + std::stod(f.at(12));
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident memory of `pid` so far, in megabytes.
double peakMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string text; std::getline(status, text);)
        if (text.rfind("VmHWM:", 0) == 0)
            return std::stod(text.substr(6)) / 1024.0;
    return 0;
}

// Context switches of each living thread of `pid`, by thread id: each one a wake-up or a
// preemption.
std::map<std::string, long long> contextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::map<std::string, long long> out;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return out;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        long long total = 0;
        for (std::string text; std::getline(status, text);) {
            if (text.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                text.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(text.substr(text.find(':') + 1));
        }
        out[entry->d_name] = total;
    }
    closedir(dir);
    return out;
}

// The switches between two looks: of the threads seen both times, and all of those born in
// between (a thread that ended in between is counted up to the first look only).
long long switchesBetween(const std::map<std::string, long long>& before,
                          const std::map<std::string, long long>& after) {
    long long total = 0;
    for (const auto& [thread, count] : after) {
        const auto it = before.find(thread);
        total += count - (it != before.end() ? it->second : 0);
    }
    return total;
}

// Runs a helper program (xdotool) to its end; a failure ends the benchmark.
void run(const std::vector<std::string>& argv) {
    Child child(argv, {});
    child.finish(false);
}

struct Row {
    std::string figure;
    std::string game;
    std::string reference;
    std::string value; // ratio or share
    std::string target;
    bool met;
};

std::string fmt(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--bare")
            o.bare = value;
        else if (key == "--reference")
            o.reference = value;
        else if (key == "--game")
            o.game = value;
        else if (key == "--latency")
            o.latency = value;
        else if (key == "--progressi")
            o.progressi = value;
        else if (key == "--storico")
            o.storico = value;
        else if (key == "--runs")
            o.runs = std::max(1, std::stoi(value));
        else if (key == "--idle")
            o.idleSeconds = std::max(0, std::stoi(value));
        else if (key == "--latency-runs")
            o.latencyRuns = std::max(1, std::stoi(value));
        else
            fail("unknown option " + key);
    }
    if (o.bare.empty() || o.reference.empty() || o.game.empty())
        fail("usage: bench_window --bare PROGRAM --reference PROGRAM --game PROGRAM "
             "[--latency PROGRAM] "
             "[--progressi PROGRAM --storico FOLDER] [--runs N] [--idle SECONDS] "
             "[--latency-runs N]\n"
             "  --idle 0 leaves out the idle figures, no --latency the latency figures, no\n"
             "  --progressi the progress window's");
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::vector<Row> rows;

    // Start-up: one run of each first, to fill the caches, then the three in turn, each run
    // starting with the next of them.
    const std::vector<std::string> programs{o.bare, o.reference, o.game};
    const char* const names[] = {"bare window", "same content", "quorvani"};
    for (const std::string& p : programs)
        startOnce(p);
    std::vector<StartUp> starts[3];
    for (int i = 0; i < o.runs; ++i)
        for (int k = 0; k < 3; ++k) {
            const int which = (i + k) % 3;
            starts[which].push_back(startOnce(programs[static_cast<std::size_t>(which)]));
        }
    const auto medianOf = [&](int which, double StartUp::*field) {
        std::vector<double> v;
        for (const StartUp& s : starts[which])
            v.push_back(s.*field);
        return median(v);
    };
    std::printf("start-up, %d runs each, first paint in ms (processor ms to the paint):\n", o.runs);
    for (int which = 0; which < 3; ++which) {
        std::printf("  %-13s", names[which]);
        for (const StartUp& s : starts[which])
            std::printf(" %.1f(%.0f)", s.firstPaintMs, s.cpuMs);
        std::printf("\n");
    }
    // The game against the same-content reference (the targets), and against the bare window
    // for information.
    const auto compare = [&](const char* figure, double StartUp::*field, const char* unit,
                             double target) {
        const double game = medianOf(2, field);
        const double same = medianOf(1, field);
        const double bare = medianOf(0, field);
        const std::string format = std::string("%.1f ") + unit;
        rows.push_back({figure, fmt(format.c_str(), game), fmt(format.c_str(), same) + " same",
                        fmt("%.2fx", game / same), fmt("<= %.2fx", target), game / same <= target});
        rows.push_back({"  the same against the bare window", "",
                        fmt(format.c_str(), bare) + " bare", fmt("%.2fx", game / bare),
                        "(information)", true});
    };
    compare("time to first exercise painted (median)", &StartUp::firstPaintMs, "ms", 1.05);
    compare("processor time to the paint (median)", &StartUp::cpuMs, "ms", 1.0);
    compare("peak RSS at the paint (median)", &StartUp::peakMb, "MB", 1.03);
    std::fflush(stdout);

    // Idle: the three up at once, the game having played its four sounds and the reference
    // its four; first with the pointer outside every window, then over the game.
    if (o.idleSeconds > 0) {
        Child bare({o.bare, "--stay"}, {});
        Child same({o.reference, "--stay"}, {});
        Child game({o.game, "--stay"}, {});
        bare.expect("painted", 30000);
        same.expect("painted", 30000);
        game.expect("painted", 30000);
        const std::vector<std::string> w = game.expect("window", 5000);
        const double pointerRate = std::stod(game.expect("pointer", 5000).at(0));
        // The game answers until it has played its four sounds: the memory they take counts.
        const std::vector<std::string> sounds = game.expect("sounds", 60000);
        const int soundsPlayed = std::stoi(sounds.at(0));
        std::printf("sounds: %d of 4 played, in %s answers\n", soundsPlayed, sounds.at(1).c_str());
        same.expect("sounds", 60000);
        const int x = std::stoi(w.at(0)) + std::stoi(w.at(2)) / 2;
        const int y = std::stoi(w.at(1)) + std::stoi(w.at(3)) / 2;
        // Below the game, where no window of the three stands.
        const int outsideY = std::stoi(w.at(1)) + std::stoi(w.at(3)) + 100;
        Child* const all[] = {&bare, &same, &game};
        struct Sample {
            double cpu[3];
            std::map<std::string, long long> switches[3];
            long long at;
        };
        const auto sample = [&] {
            Sample s{};
            for (int k = 0; k < 3; ++k) {
                s.cpu[k] = cpuSeconds(all[k]->pid());
                s.switches[k] = contextSwitches(all[k]->pid());
            }
            s.at = benchclock::nowNs();
            return s;
        };
        const auto rate = [](const Sample& a, const Sample& b, int k) {
            return switchesBetween(a.switches[k], b.switches[k]) / ((b.at - a.at) / 1e9);
        };
        const int outside = std::max(1, o.idleSeconds / 3);
        run({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x),
             std::to_string(outsideY)});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("idle: %d s with the pointer outside the windows, then %d s over the game at "
                    "%d,%d...\n",
                    outside, o.idleSeconds - outside, x, y);
        std::fflush(stdout);
        const Sample start = sample();
        std::this_thread::sleep_for(std::chrono::seconds(outside));
        const Sample left = sample();
        run({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x - 20),
             std::to_string(y - 20)});
        run({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Sample over = sample();
        std::this_thread::sleep_for(std::chrono::seconds(o.idleSeconds - outside));
        const Sample end = sample();
        const double seconds = (end.at - start.at) / 1e9;
        double hwm[3];
        for (int k = 0; k < 3; ++k)
            hwm[k] = peakMb(all[k]->pid());
        for (Child* c : all)
            c->finish(true);
        const double gameCpu = end.cpu[2] - start.cpu[2];
        const double share = 100.0 * gameCpu / seconds;
        rows.push_back({fmt("idle CPU over %.0f s", seconds),
                        fmt("%.2f s", gameCpu) + fmt(" (%.2f%%)", share),
                        fmt("%.2f s same", end.cpu[1] - start.cpu[1]) +
                            fmt(", %.2f s bare", end.cpu[0] - start.cpu[0]),
                        fmt("%.2f%% of a core", share), "< 0.2% of a core", share < 0.2});
        const double outsideRate = rate(start, left, 2);
        rows.push_back(
            {"wake-ups a second, pointer outside", fmt("%.2f", outsideRate),
             fmt("%.2f same", rate(start, left, 1)) + fmt(", %.2f bare", rate(start, left, 0)), "",
             "<= 2", outsideRate <= 2.0});
        const double overRate = rate(over, end, 2);
        const double overTarget = 2.0 + pointerRate;
        rows.push_back(
            {"wake-ups a second, pointer over the game", fmt("%.2f", overRate),
             fmt("%.2f same", rate(over, end, 1)) + fmt(", %.2f bare", rate(over, end, 0)),
             fmt("pointer %.2f/s", pointerRate), fmt("<= %.2f", overTarget),
             overRate <= overTarget});
        // With the sound server met, the four sounds played and the animated pointer running.
        const double hwmRatio = hwm[2] / hwm[1];
        rows.push_back(
            {"peak RSS after idle, " + std::to_string(soundsPlayed) + " of 4 sounds played",
             fmt("%.1f MB", hwm[2]), fmt("%.1f MB same", hwm[1]), fmt("%.2fx", hwmRatio),
             "<= 1.03x, 4 sounds", hwmRatio <= 1.03 && soundsPlayed == 4});
        rows.push_back({"  the same against the bare window", "", fmt("%.1f MB bare", hwm[0]),
                        fmt("%.2fx", hwm[2] / hwm[0]), "(information)", true});
    }

    // Latency, offscreen.
    if (!o.latency.empty()) {
        Child latency({o.latency, std::to_string(o.latencyRuns)}, {"QT_QPA_PLATFORM=offscreen"});
        std::map<std::string, std::vector<std::string>> got;
        for (const char* key : {"history", "enter_text", "enter_paint", "next_text", "next_paint",
                                "tick_paint", "tick_widgets"})
            got[key] = latency.expect(key, 120000);
        const bool history = got["history"].at(0) == "on";
        latency.finish(false);
        const auto ms = [&](const char* key, std::size_t i) {
            return std::stod(got[key].at(i)) / 1e6;
        };
        const auto add = [&](const char* figure, const char* key) {
            const double m = ms(key, 0);
            rows.push_back({figure, fmt("%.3f ms", m),
                            "p90 " + fmt("%.3f", ms(key, 1)) + fmt(" max %.3f", ms(key, 2)), "",
                            "< 1 ms", m < 1.0});
        };
        std::printf("latency: %d answers and clicks, offscreen, the history %s\n", o.latencyRuns,
                    history ? "kept" : "NOT kept (no data folder)");
        add("Enter to verdict set (median)", "enter_text");
        add(history ? "Enter to verdict painted, history kept" : "Enter to verdict painted",
            "enter_paint");
        add("click to next exercise set (median)", "next_text");
        add("click to next exercise painted (median)", "next_paint");
        // A tick should paint the clock and nothing else of the window.
        std::string widgets;
        bool onlyClock = true;
        for (const std::string& w : got["tick_widgets"]) {
            widgets += (widgets.empty() ? "" : " ") + w;
            onlyClock = onlyClock && w.rfind("lblconto:", 0) == 0;
        }
        rows.push_back({"widgets painted on a countdown tick", widgets,
                        "p90 " + fmt("%.3f ms", ms("tick_paint", 1)),
                        fmt("%.3f ms", ms("tick_paint", 0)), "lblconto only", onlyClock});
    }

    // The progress window: its own program, as the game's menu starts it, over the history.
    if (!o.progressi.empty()) {
        const int runs = std::min(o.runs, 10);
        startOnce(o.progressi, {o.storico});
        std::vector<double> opens;
        std::vector<double> rss;
        for (int i = 0; i < runs; ++i) {
            const StartUp s = startOnce(o.progressi, {o.storico});
            opens.push_back(s.firstPaintMs);
            rss.push_back(s.peakMb);
        }
        std::printf("progress window, %d openings in ms:", runs);
        for (double v : opens)
            std::printf(" %.1f", v);
        std::printf("\n");
        const double m = median(opens);
        rows.push_back({"progress window opened (own program, median)", fmt("%.1f ms", m),
                        "max " + fmt("%.1f ms", *std::max_element(opens.begin(), opens.end())) +
                            fmt(", %.1f MB", median(rss)),
                        fmt("%.2f of target", m / 300.0), "< 300 ms", m < 300.0});
    }

    std::printf("\n%-42s %-18s %-26s %-16s %-18s %s\n", "figure", "quorvani", "reference",
                "ratio/share", "target", "");
    bool all = true;
    for (const Row& r : rows) {
        std::printf("%-42s %-18s %-26s %-16s %-18s %s\n", r.figure.c_str(), r.game.c_str(),
                    r.reference.c_str(), r.value.c_str(), r.target.c_str(),
                    r.met ? "met" : "MISSED");
        all = all && r.met;
    }
    std::printf("%s\n", all ? "every target met" : "some targets missed");
    return all ? EXIT_SUCCESS : 2;
}
