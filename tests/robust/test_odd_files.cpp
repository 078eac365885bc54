// Odd things where the game's files should be, in its data folder: a folder, a FIFO, a
// socket, a symbolic link that loops, one to a device and one to nothing, in place of each
// file the game opens there (the two record files, the history, the save's journal and the
// folder's lock). Whatever stands there, the game never hangs and never follows a link into
// something that is no file of its own; the history moves the odd thing aside, as it does a
// damaged file, and so does the record for its own scratch files (the journal and the
// lock); a record file that cannot be read is reported by its path.
#include "record/record.h"
#include "storico/letture.h"
#include "support/files.h"
#include "support/partite.h"
#include "support/tempfolder.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using record::SaveResult;

// How long one case may take before it counts as hung.
constexpr unsigned kHungAfterSeconds = 30;

struct Kind {
    const char* name;
    std::function<bool(const fs::path& at)> make;
    bool isFolder = false;
};

bool makeSocket(const fs::path& at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = at.string();
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

const Kind kKinds[] = {
    {"folder", [](const fs::path& at) { return fs::create_directory(at); }, true},
    {"fifo", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
    {"socket", makeSocket},
    {"looping link", [](const fs::path& at) { return ::symlink(at.c_str(), at.c_str()) == 0; }},
    {"link to a device",
     [](const fs::path& at) { return ::symlink("/dev/null", at.c_str()) == 0; }},
    {"link to nothing",
     [](const fs::path& at) {
         return ::symlink((at.parent_path() / "altrove" / "niente").c_str(), at.c_str()) == 0;
     }},
};

enum class File { Score, Name, History, Journal, Lock };

struct FileRow {
    const char* name;
    File file;
};

const FileRow kFiles[] = {
    {"qorv.txt", File::Score},         {"nomqorv.txt", File::Name},
    {"storico.sqlite", File::History}, {".quorvani.journal", File::Journal},
    {".quorvani.lock", File::Lock},
};

// What a start and an end of the game did, in a child process that could hang.
struct Report {
    bool finished = false; // false: killed as hung
    std::string loadError;
    int saveResult = -1;
    std::string saveError;
    bool historyReady = false;
    std::string historyAside;
    bool gameKept = false;
    std::string historyError;
};

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '\x1f')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// Loads the record of `cartella`, saves 5 by Sole over it, opens the history there and
// keeps a game in it.
Report startAndEnd(const std::string& cartella) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(kHungAfterSeconds);
        const record::Record r = record::load(cartella);
        const record::SaveOutcome saved = record::save(cartella, r.punti, "5", "Sole");
        storico::Letture history = storico::Letture::apri(cartella);
        const storico::Esito kept =
            history.registra(support::partita("Sole", "2026-03-02 10:00:00", 1, 0, {"1+(1)"}));
        const std::string text =
            r.errore + '\x1f' + std::to_string(static_cast<int>(saved.result)) + '\x1f' +
            saved.errore + '\x1f' + (history.pronto() ? "1" : "0") + '\x1f' +
            history.messoDaParte() + '\x1f' + (kept.ok ? "1" : "0") + '\x1f' + kept.errore;
        const bool sent =
            ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    Report report;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return report;
    const auto parts = split(text);
    if (parts.size() != 7)
        return report;
    report = {true,
              parts[0],
              std::stoi(parts[1]),
              parts[2],
              parts[3] == "1",
              parts[4],
              parts[5] == "1",
              parts[6]};
    return report;
}

// The names in `dir` that begin with `prefix`.
std::vector<std::string> namesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix))
            names.push_back(e.path().filename().string());
    return names;
}

class OddFiles : public support::TempFolderTest {};

TEST_F(OddFiles, NoOddThingInPlaceOfAFileHangsTheGameOrStopsItsFiles) {
    for (const FileRow& file : kFiles) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(kind.name) + " in place of " + file.name);
            fs::remove_all(folder());
            fs::create_directories(folder());
            const fs::path at = folder() / file.name;
            ASSERT_TRUE(kind.make(at));

            const Report r = startAndEnd(cartella());
            ASSERT_TRUE(r.finished) << "the game hung or died";
            // /dev/null was never opened for writing nor replaced.
            EXPECT_TRUE(fs::is_character_file("/dev/null"));

            const std::string scorePath = path(record::kScoreFileName);
            switch (file.file) {
            case File::Score:
                // The record there cannot be known: nothing is written, and the player is
                // told which file stands in the way; a link to nothing holds no record.
                if (std::string(kind.name) == "link to nothing") {
                    EXPECT_EQ(r.saveResult, static_cast<int>(SaveResult::Saved)) << r.saveError;
                } else {
                    EXPECT_EQ(r.saveResult, static_cast<int>(SaveResult::Failed));
                    EXPECT_NE(r.saveError.find(scorePath), std::string::npos) << r.saveError;
                    EXPECT_NE(r.loadError.find(scorePath), std::string::npos) << r.loadError;
                }
                break;
            case File::Name:
                // A folder cannot be replaced by a file; anything else is.
                EXPECT_EQ(r.saveResult,
                          static_cast<int>(kind.isFolder ? SaveResult::Failed : SaveResult::Saved))
                    << r.saveError;
                if (kind.isFolder) {
                    EXPECT_NE(r.saveError.find(path(record::kNameFileName)), std::string::npos)
                        << r.saveError;
                }
                break;
            case File::History:
                EXPECT_EQ(r.saveResult, static_cast<int>(SaveResult::Saved)) << r.saveError;
                EXPECT_TRUE(r.historyReady) << r.historyError;
                EXPECT_TRUE(r.historyAside.starts_with(path("storico-estraneo-")))
                    << r.historyAside;
                EXPECT_TRUE(fs::symlink_status(r.historyAside).type() != fs::file_type::not_found);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
                break;
            case File::Journal:
            case File::Lock:
                EXPECT_EQ(r.loadError, "");
                EXPECT_EQ(r.saveResult, static_cast<int>(SaveResult::Saved)) << r.saveError;
                EXPECT_EQ(support::bytesOf(scorePath), "5\r\n");
                break;
            }
            if (file.file != File::History) {
                EXPECT_TRUE(r.historyReady) << r.historyError;
                EXPECT_TRUE(r.gameKept) << r.historyError;
            }
            // The program's own scratch files: what stood there is gone or moved aside
            // under a dated name, and a lock file of the game's own stands in its place.
            if (file.file == File::Lock) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
            }
            if (file.file == File::Journal) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
            }
            if ((file.file == File::Journal && kind.isFolder) || file.file == File::Lock) {
                EXPECT_EQ(namesStartingWith(folder(), std::string(file.name) + "-estraneo-").size(),
                          1u);
            }
        }
    }
}

} // namespace
