// Several copies of the game on one record folder, as real processes (record_rival):
// whichever order they leave in, or at once, the higher record survives with its own
// holder, and a process reading meanwhile never sees a score beside another's name.
#include "record/record.h"
#include "support/files.h"
#include "support/tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using record::SaveResult;
using support::put;

using support::bytesOf;

// A running record_rival: its start signal is its standard input, its report its output.
class Rival {
  public:
    explicit Rival(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // The pipes are close-on-exec, so a rival started later does not hold an
            // earlier one's start signal open; dup2 clears the flag on the copies kept.
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            std::vector<char*> argv{const_cast<char*>(RECORD_RIVAL)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(RECORD_RIVAL, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        start_ = in[1];
        report_ = out[0];
    }
    Rival(const Rival&) = delete;
    Rival& operator=(const Rival&) = delete;
    ~Rival() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            finish();
        }
    }

    bool started() const { return pid_ > 0; }
    void go() {
        if (start_ >= 0)
            ::close(start_);
        start_ = -1;
    }
    // Waits for the end; the exit status, or -1 when it did not exit normally.
    int finish() {
        go();
        char buf[4096];
        for (ssize_t n; (n = ::read(report_, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            output_.append(buf, static_cast<std::size_t>(n));
        }
        ::close(report_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        finished_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int start_ = -1;
    int report_ = -1;
    bool finished_ = false;
    std::string output_;
};

class RecordRivals : public support::TempFolderTest {
  protected:
    fs::path score() const { return folder() / record::kScoreFileName; }
    fs::path name() const { return folder() / record::kNameFileName; }
    // The folder holds the two record files and the lock, and nothing a save left.
    void expectNothingLeft() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{std::string(record::kLockFileName),
                                                   std::string(record::kNameFileName),
                                                   std::string(record::kScoreFileName)}));
    }
};

// Both copies started with a record of 1 on show: Alice leaves with 3, Bruno with 2.
TEST_F(RecordRivals, TheHigherRecordSurvivesInEitherOrderAndAtOnce) {
    const auto rival = [&](const char* nome, const char* score) {
        return std::vector<std::string>{"save", cartella(), "1\r\n", score, nome};
    };
    struct Order {
        const char* name;
        bool aliceFirst;
        bool atOnce;
        int trials;
    };
    for (const Order order :
         {Order{"Alice leaves first", true, false, 3}, Order{"Bruno leaves first", false, false, 3},
          Order{"both leave at once", true, true, 40}}) {
        SCOPED_TRACE(order.name);
        for (int trial = 0; trial < order.trials; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            put(score(), "1\r\n");
            put(name(), "Primo\r\n");
            Rival alice(rival("Alice", "3"));
            Rival bruno(rival("Bruno", "2"));
            ASSERT_TRUE(alice.started() && bruno.started());
            Rival& first = order.aliceFirst ? alice : bruno;
            Rival& second = order.aliceFirst ? bruno : alice;
            if (order.atOnce) {
                first.go();
                second.go();
            }
            ASSERT_EQ(first.finish(), 0);
            ASSERT_EQ(second.finish(), 0);

            EXPECT_EQ(bytesOf(score()), "3\r\n");
            EXPECT_EQ(bytesOf(name()), "Alice\r\n");
            EXPECT_EQ(alice.output(), std::to_string(static_cast<int>(SaveResult::Saved)) + "\n");
            // Bruno is told of a record only when he saved before Alice.
            const std::string saved = std::to_string(static_cast<int>(SaveResult::Saved)) + "\n";
            const std::string overtaken =
                std::to_string(static_cast<int>(SaveResult::Overtaken)) + "\n";
            if (order.atOnce)
                EXPECT_TRUE(bruno.output() == saved || bruno.output() == overtaken)
                    << bruno.output();
            else
                EXPECT_EQ(bruno.output(), order.aliceFirst ? overtaken : saved);
            expectNothingLeft();
        }
    }
}

// Two copies playing game after game on one folder while a third reads it all along.
TEST_F(RecordRivals, CopiesSavingInALoopNeverLoseTheBestNorMixThePair) {
    const int games = 150;
    Rival alice({"race", cartella(), "Alice", std::to_string(games), "11"});
    Rival bruno({"race", cartella(), "Bruno", std::to_string(games), "29"});
    const std::string stop = root().string() + "/stop";
    Rival watcher({"watch", cartella(), stop});
    ASSERT_TRUE(alice.started() && bruno.started() && watcher.started());
    alice.go();
    bruno.go();
    const int aliceStatus = alice.finish();
    const int brunoStatus = bruno.finish();
    put(stop, "");
    const int watcherStatus = watcher.finish();
    ASSERT_EQ(aliceStatus, 0);
    ASSERT_EQ(brunoStatus, 0);
    EXPECT_EQ(watcherStatus, 0) << watcher.output();

    int best = 0;
    std::map<std::string, std::vector<int>> savedBy;
    std::map<SaveResult, int> results;
    for (const auto* rival : {&alice, &bruno}) {
        const std::string holder = rival == &alice ? "Alice" : "Bruno";
        std::istringstream lines(rival->output());
        int lineCount = 0;
        for (int scored, result; lines >> scored >> result; ++lineCount) {
            best = std::max(best, scored);
            ++results[static_cast<SaveResult>(result)];
            if (static_cast<SaveResult>(result) == SaveResult::Saved)
                savedBy[holder].push_back(scored);
        }
        EXPECT_EQ(lineCount, games) << holder;
        // The stored record never goes down, so what one copy saves goes up each time.
        const auto& saved = savedBy[holder];
        EXPECT_EQ(std::adjacent_find(saved.begin(), saved.end(),
                                     [](int before, int after) { return after <= before; }),
                  saved.end())
            << holder;
    }
    EXPECT_EQ(results[SaveResult::Failed], 0);
    EXPECT_GT(results[SaveResult::Saved], 0);
    EXPECT_GT(results[SaveResult::Overtaken], 0) << "the copies never met";

    // The best score of all survives, beside the name of a copy that saved it.
    const std::string stored = bytesOf(score()).value_or("");
    EXPECT_EQ(stored, std::to_string(best) + "\r\n");
    const std::string holder = bytesOf(name()).value_or("");
    ASSERT_EQ(holder.substr(holder.size() - 2), "\r\n");
    const std::string who = holder.substr(0, holder.find('-'));
    EXPECT_EQ(holder, who + "-" + std::to_string(best) + "\r\n");
    EXPECT_EQ(savedBy[who].empty() ? -1 : savedBy[who].back(), best) << holder;
    expectNothingLeft();
}

// A load waits while a save holds the folder, and then reads the whole new pair.
TEST_F(RecordRivals, ALoadWaitsForASaveInProgress) {
    put(score(), "4\r\n");
    put(name(), "Vecchio\r\n");
    const fs::path lockPath = folder() / record::kLockFileName;
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    put(score(), "9\r\n"); // half of a save: the name is still the old one

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const record::Record r = record::load(cartella());
        const std::string pair = r.punti + r.nome;
        ::_exit(::write(report[1], pair.data(), pair.size()) == static_cast<ssize_t>(pair.size())
                    ? 0
                    : 1);
    }
    ::close(report[1]);
    ::usleep(300'000);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the load did not wait for the save";
    put(name(), "Nuovo\r\n");
    ASSERT_EQ(::flock(lock, LOCK_UN), 0);
    ::close(lock);

    std::string pair;
    char buf[256];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;)
        pair.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(pair, "9\r\nNuovo\r\n");
}

// A copy stopped while it holds the folder (a debugger, a frozen disk) does not hang this
// one's end: the save gives up after a while, says why, and the next one works.
TEST_F(RecordRivals, ASaveGivesUpOnACopyThatHoldsTheFolderTooLong) {
    put(score(), "4\r\n");
    put(name(), "Vecchio\r\n");
    const int lock = ::open((folder() / record::kLockFileName).c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    int report[2], release[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(lock);
        const auto first = record::save(cartella(), "4\r\n", "9", "Nuovo");
        std::string text = std::to_string(static_cast<int>(first.result)) + "|" + first.errore;
        // The wait given up still lets the lock go once it comes: the next save gets it.
        char byte = 0;
        (void)!::write(report[1], "x", 1);
        (void)!::read(release[0], &byte, 1);
        const auto second = record::save(cartella(), "4\r\n", "10", "Dopo");
        text += "|" + std::to_string(static_cast<int>(second.result));
        ::_exit(::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size())
                    ? 0
                    : 1);
    }
    ::close(report[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(report[0], &byte, 1), 1);
    EXPECT_EQ(bytesOf(score()), "4\r\n");
    EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
    ASSERT_EQ(::flock(lock, LOCK_UN), 0);
    ::close(lock);
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::close(release[1]);

    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text, std::to_string(static_cast<int>(SaveResult::Failed)) +
                        "|Impossibile registrare il record: un'altra copia del gioco sta usando "
                        "la cartella " +
                        cartella() + "|" + std::to_string(static_cast<int>(SaveResult::Saved)));
    EXPECT_EQ(bytesOf(score()), "10\r\n");
    EXPECT_EQ(bytesOf(name()), "Dopo\r\n");
}

} // namespace
