/*
 * Tests of the record module. load reads the score and name files of a record folder and tidies up
 * what an interrupted save left behind. save compares a new score with the score text shown at
 * start-up and, under a lock, replaces both files through temporaries and a journal. RecordDir
 * gives each test a fresh folder, plus helpers whose entries() list is compared with recordFiles()
 * to prove that nothing is left over. SaveSteps adds an old record and a forked child killed at a
 * chosen SaveStep, through the hook that save calls at each step it reaches; a hook that returns
 * false makes that step fail. Other tests cover how the system folder is found, name cleaning,
 * permissions, ownership and the lock's open flags, some of them in children that give up root.
 */
#include "record/filetext.h"
#include "record/record.h"
#include "support/files.h"
#include "support/tempfolder.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using support::put;
using namespace std::string_literals;
using record::SaveResult;
using record::SaveStep;

// A fresh record directory per test, under the system's temporary folder.
class RecordDir : public support::TempFolderTest {
  protected:
    // Paths of the two record files inside the test's record folder. The failure texts below show
    // the score file as qorv.txt and the name file as nomqorv.txt.
    std::string score() const { return path(record::kScoreFileName); }
    std::string name() const { return path(record::kNameFileName); }
    // Returns an optional, so comparing it with a string fails when no bytes come back, as well as
    // when the bytes differ.
    static std::optional<std::string> bytesOf(const std::string& file) {
        return support::bytesOf(file);
    }
    // Names in the record directory: a save leaves no temporary file behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder()))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no order, so the names are sorted before they are compared with
        // recordFiles().
        std::sort(names.begin(), names.end());
        return names;
    }
    // What a record folder holds between games: the lock and the two files, sorted.
    static std::vector<std::string> recordFiles() {
        // Must already be in byte order, as entries() sorts, for the two vectors to compare equal.
        return {std::string(record::kLockFileName), std::string(record::kNameFileName),
                std::string(record::kScoreFileName)};
    }
};

// A first run on an empty folder: load creates both files empty, a score of 0 is not above the
// empty record, and 1 is.
TEST_F(RecordDir, FirstRunCreatesEmptyFilesAndOnlyAPositiveScoreIsSaved) {
    const record::Record r = record::load(cartella());
    EXPECT_EQ(r.punti, "");
    EXPECT_EQ(r.nome, "");
    EXPECT_EQ(r.errore, "");
    // load itself leaves both files in place, empty, and reports no error.
    EXPECT_EQ(bytesOf(score()), "");
    EXPECT_EQ(bytesOf(name()), "");

    // An empty record counts as 0 and the new score must be strictly above it, so "0" touches
    // neither file.
    const auto none = record::save(cartella(), r.punti, "0", "Sole");
    EXPECT_EQ(none.result, SaveResult::NotARecord);
    EXPECT_EQ(none.errore, "");
    EXPECT_EQ(bytesOf(score()), "");
    EXPECT_EQ(bytesOf(name()), "");

    const auto saved = record::save(cartella(), r.punti, "1", "Sole");
    EXPECT_EQ(saved.result, SaveResult::Saved);
    EXPECT_EQ(saved.errore, "");
    // Each value is written followed by CR LF; load later returns that line end as part of the
    // text.
    EXPECT_EQ(bytesOf(score()), "1\r\n");
    EXPECT_EQ(bytesOf(name()), "Sole\r\n");
    // Only the lock file and the two record files remain: the save's temporary files are gone.
    EXPECT_EQ(entries(), recordFiles());

    const record::Record next = record::load(cartella());
    EXPECT_EQ(next.punti, "1\r\n");
    EXPECT_EQ(next.nome, "Sole\r\n");
}

// scoreFile holds the raw bytes put in the score file, lblScore the new score as text, and saves
// whether save must replace the pair.
struct DecisionRow {
    const char* name;
    std::string scoreFile;
    const char* lblScore;
    bool saves;
};

// The rows show how the stored text is taken as a number. Blanks, tabs and LF anywhere are
// skipped, so " \t\n1 2" counts as 12. Decimals and exponents count, so 3.5 beats 3 but loses to
// 4, and 1E2 ties 100. Text that is not a number counts as 0.
TEST_F(RecordDir, TheScoreMustBeStrictlyAboveTheNumberTheRecordBeginsWith) {
    const DecisionRow rows[] = {
        {"tie keeps the old holder", "7\r\n", "7", false},
        {"one above", "7\r\n", "8", true},
        {"120 with line end, equal", "120\r\n", "120", false},
        {"120 with line end, above", "120\r\n", "121", true},
        {"120 without line end, equal", "120", "120", false},
        {"120 without line end, above", "120", "121", true},
        {"letters are worth 0, tie", "abc", "0", false},
        {"letters are worth 0, above", "abc", "1", true},
        {"negative record beaten by 0", "-5\r\n", "0", true},
        {"blanks, tabs and line feeds skipped", " \t\n1 2\r\n", "12", false},
        {"blanks, tabs and line feeds skipped, above", " \t\n1 2\r\n", "13", true},
        {"decimal record", "3.5\r\n", "3", false},
        {"decimal record, above", "3.5\r\n", "4", true},
        {"exponent", "1E2\r\n", "100", false},
        {"exponent, above", "1E2\r\n", "101", true},
        {"binary garbage is worth 0", "\x00\xFF\xFE"s, "1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both files are rewritten for each row, so no row depends on what the previous one saved.
        put(score(), row.scoreFile);
        put(name(), "Vecchio\r\n");
        const record::Record r = record::load(cartella());
        // load returns the decoded file text, line end included, and never the number it stands
        // for.
        EXPECT_EQ(r.punti, record::fromFileBytes(row.scoreFile));
        EXPECT_EQ(r.nome, "Vecchio\r\n");
        // A load must only read; the row's bytes must still be there exactly.
        EXPECT_EQ(bytesOf(score()), row.scoreFile) << "load changed the file";

        // save is given r.punti, the text shown, and makes the comparison against that text rather
        // than against a number.
        const auto outcome = record::save(cartella(), r.punti, row.lblScore, "Nuovo");
        EXPECT_EQ(outcome.errore, "");
        if (row.saves) {
            EXPECT_EQ(outcome.result, SaveResult::Saved);
            // A replaced score file holds exactly the new score and CR LF; nothing of the old
            // text's form survives.
            EXPECT_EQ(bytesOf(score()), row.lblScore + "\r\n"s);
            EXPECT_EQ(bytesOf(name()), "Nuovo\r\n");
        } else {
            EXPECT_EQ(outcome.result, SaveResult::NotARecord);
            EXPECT_EQ(bytesOf(score()), row.scoreFile);
            EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
        }
        EXPECT_EQ(entries(), recordFiles());
    }
}

// A name as given, and what becomes of it.
struct NameRow {
    const char* name;
    std::string nome;
    std::string atteso;
};

// The name file is written as Windows-1252 when every character fits. A single character outside
// it makes the whole name UTF-8, so in the last row the accent is no longer one byte. load returns
// the name as given, either way.
TEST_F(RecordDir, NamesAreStoredInWindows1252WhereTheyFitAndAlwaysReadBack) {
    const NameRow rows[] = {
        {"empty name", "", "\r\n"},
        {"blanks kept", " Sole ", " Sole \r\n"},
        {"accent as one byte", "è", "\xE8\r\n"},
        {"Polish name as UTF-8", "Łukasz", "\xC5\x81ukasz\r\n"},
        {"Chinese name as UTF-8", "李", "\xE6\x9D\x8E\r\n"},
        {"accent beside a Chinese letter", "Piè李", "Pi\xC3\xA8\xE6\x9D\x8E\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both files are emptied for each row, so "" is the record shown and 5 always beats it.
        put(score(), "");
        put(name(), "");
        const auto outcome = record::save(cartella(), "", "5", row.nome);
        EXPECT_EQ(outcome.result, SaveResult::Saved);
        EXPECT_EQ(bytesOf(score()), "5\r\n");
        EXPECT_EQ(bytesOf(name()), row.atteso);
        // The file's encoding must not matter to load: the text comes back as it was saved, plus
        // CR LF.
        EXPECT_EQ(record::load(cartella()).nome, row.nome + "\r\n");
    }
}

// Invalid UTF-8 in either file is read byte by byte as Windows-1252, with no error. A score text
// that is not a number counts as 0, so 1 saves.
TEST_F(RecordDir, GarbageAndInvalidUtf8ReadAsWindows1252AndCountAsNoRecord) {
    put(score(), "\x00\x9D\xC3(\xFF"s);
    put(name(), "\xE8\xC3\r\n");
    const record::Record r = record::load(cartella());
    // The literal carries the s suffix so that the string keeps its leading NUL instead of ending
    // there.
    EXPECT_EQ(r.punti, "\0\u009DÃ(ÿ"s);
    EXPECT_EQ(r.nome, "èÃ\r\n");
    EXPECT_EQ(r.errore, "");
    EXPECT_EQ(record::save(cartella(), r.punti, "1", "Sole").result, SaveResult::Saved);
    EXPECT_EQ(bytesOf(score()), "1\r\n");
}

// load reads at most kMaxReadBytes of each file. When the limit falls inside a UTF-8 sequence, the
// partial character is dropped and the read still counts as UTF-8.
TEST_F(RecordDir, AHugeRecordFileIsReadUpToTheLimitWithoutBreakingACharacter) {
    // "5\r\n" and then "è" in UTF-8: the limit falls inside an "è".
    std::string big = "5\r\n";
    // Three bytes, then two-byte characters up to 10 MiB, far past the limit.
    while (big.size() < 10 * 1024 * 1024)
        big += "è";
    put(score(), big);
    // Bytes spread over the whole range, so the read limit is hit and the name falls back to
    // Windows-1252.
    std::string garbage(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    put(name(), garbage);

    const record::Record r = record::load(cartella());
    EXPECT_EQ(r.errore, "");
    std::string expected = "5\r\n";
    // Adds whole characters while another two bytes still fit. With a limit of 10, the size goes
    // 3, 5, 7, 9 and then stops, because 11 would pass it; the cut byte is dropped.
    while (expected.size() + 2 <= record::kMaxReadBytes)
        expected += "è";
    EXPECT_EQ(r.punti, expected);
    EXPECT_TRUE(record::isValidUtf8(r.nome));
    EXPECT_GT(r.nome.size(), record::kMaxReadBytes); // bytes of 0x80..0xFF take two in UTF-8
    // Some bytes, such as the one read as €, take three bytes in UTF-8, which gives the upper
    // bound.
    EXPECT_LE(r.nome.size(), 3 * record::kMaxReadBytes);

    // A save after the capped read replaces both oversized files with short ones.
    EXPECT_EQ(record::save(cartella(), r.punti, "6", "Sole").result, SaveResult::Saved);
    EXPECT_EQ(bytesOf(score()), "6\r\n");
    EXPECT_EQ(bytesOf(name()), "Sole\r\n");
}

struct DirRow {
    const char* name;
    std::string xdgDataHome; // a leading "@" stands for the test's folder
    std::string home;
    std::string expected; // "" when no directory can be had
};

// An absolute XDG_DATA_HOME gives <it>/quorvani/, and otherwise an absolute HOME gives
// <it>/.local/share/quorvani/. Trailing slashes collapse to one, relative values are ignored, and
// missing parent folders are created.
TEST_F(RecordDir, SystemDirFollowsXdgDataHomeThenHomeAndIsCreated) {
    const DirRow rows[] = {
        {"XDG_DATA_HOME", "@/x1", "@/h1", "@/x1/quorvani/"},
        {"XDG_DATA_HOME with trailing slash", "@/x2/", "@/h2", "@/x2/quorvani/"},
        {"XDG_DATA_HOME with two trailing slashes", "@/x3//", "@/h3", "@/x3/quorvani/"},
        {"XDG_DATA_HOME nested deep", "@/x4/a/b", "@/h4", "@/x4/a/b/quorvani/"},
        {"HOME when XDG_DATA_HOME is unset", "", "@/h5", "@/h5/.local/share/quorvani/"},
        {"HOME with trailing slash", "", "@/h6/", "@/h6/.local/share/quorvani/"},
        {"relative XDG_DATA_HOME is ignored", "rel", "@/h7", "@/h7/.local/share/quorvani/"},
        {"neither", "", "", ""},
        {"relative HOME", "", "h8", ""},
    };
    // Turns a leading '@' into the test's root folder, so the rows can stay constant text.
    const auto expand = [&](const std::string& s) {
        return !s.empty() && s[0] == '@' ? root().string() + s.substr(1) : s;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The braces pass the two values directly, so the process environment plays no part here.
        const auto got = record::GetSystemDir({expand(row.xdgDataHome), expand(row.home)});
        EXPECT_EQ(got.dir, expand(row.expected));
        if (row.expected.empty()) {
            // With no usable base, the folder is "" and the reason is given in errore instead.
            EXPECT_NE(got.errore, "");
        } else {
            EXPECT_EQ(got.errore, "");
            EXPECT_TRUE(fs::is_directory(got.dir));
        }
    }
}

// root()/quorvani/ is the fixture's own record folder. Finding it again must keep the folder and
// the files already in it.
TEST_F(RecordDir, SystemDirKeepsWhatIsAlreadyThere) {
    put(path("qorv.txt"), "33\r\n");
    const auto got = record::GetSystemDir({root().string(), ""});
    EXPECT_EQ(got.dir, cartella());
    EXPECT_EQ(bytesOf(score()), "33\r\n");
}

// A base that is a regular file gives no folder, and the reason names that path.
TEST_F(RecordDir, SystemDirReportsABaseThatIsAFile) {
    put(root().string() + "/file", "x");
    const auto got = record::GetSystemDir({root().string() + "/file", ""});
    EXPECT_EQ(got.dir, "");
    EXPECT_NE(got.errore.find(root().string() + "/file"), std::string::npos) << got.errore;
}

// The overload with no argument reads XDG_DATA_HOME and HOME from the environment. Both are put
// back before any check runs, so a failing check leaves the environment unchanged for the other
// tests.
TEST_F(RecordDir, SystemDirOfTheProcessReadsItsEnvironment) {
    const auto keep = [](const char* var) -> std::optional<std::string> {
        const char* v = std::getenv(var);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldXdg = keep("XDG_DATA_HOME");
    const auto oldHome = keep("HOME");
    ::setenv("XDG_DATA_HOME", (root().string() + "/env").c_str(), 1);
    ::setenv("HOME", (root().string() + "/home").c_str(), 1);
    const auto withXdg = record::GetSystemDir();
    ::unsetenv("XDG_DATA_HOME");
    const auto withHome = record::GetSystemDir();
    for (const auto& [var, old] : {std::pair{"XDG_DATA_HOME", oldXdg}, std::pair{"HOME", oldHome}})
        old ? ::setenv(var, old->c_str(), 1) : ::unsetenv(var);
    EXPECT_EQ(withXdg.dir, root().string() + "/env/quorvani/");
    EXPECT_EQ(withHome.dir, root().string() + "/home/.local/share/quorvani/");
}

// With no folder, load gives an empty record with a reason. A save fails only once the score would
// be a record: when 3 is below the shown 5, NotARecord comes first.
TEST_F(RecordDir, NoRecordDirectoryMeansAnEmptyRecordAndAFailedSave) {
    const record::Record r = record::load("");
    EXPECT_EQ(r.punti, "");
    EXPECT_EQ(r.nome, "");
    EXPECT_NE(r.errore, "");
    const auto outcome = record::save("", "", "3", "Sole");
    EXPECT_EQ(outcome.result, SaveResult::Failed);
    EXPECT_NE(outcome.errore, "");
    EXPECT_EQ(record::save("", "5", "3", "Sole").result, SaveResult::NotARecord);
}

// A folder path that passes through a regular file: the load gives an empty record and a reason,
// and the save fails with an error naming the path, while the file keeps its content.
TEST_F(RecordDir, ARecordDirectoryThatIsAFileGivesAnEmptyRecordAndAReason) {
    const std::string file = root().string() + "/afile";
    put(file, "x");
    const record::Record r = record::load(file + "/");
    EXPECT_EQ(r.punti, "");
    EXPECT_EQ(r.nome, "");
    EXPECT_NE(r.errore, "");
    const auto outcome = record::save(file + "/", r.punti, "3", "Sole");
    EXPECT_EQ(outcome.result, SaveResult::Failed);
    EXPECT_EQ(outcome.errore, "Impossibile scrivere nella cartella " + file +
                                  "/: una parte del percorso non è una cartella");
    EXPECT_EQ(bytesOf(file), "x");
}

// What a load and a save report when run in a child process as an unprivileged user.
struct ChildReport {
    std::string punti;
    int result = -1;
    std::string error;
};

TEST_F(RecordDir, ADirectoryWithoutWritePermissionKeepsTheOldRecord) {
    put(score(), "4\r\n");
    put(name(), "Vecchio\r\n");
    // Others may traverse the root, so a child running under another user id can reach the record
    // folder.
    fs::permissions(root().string(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    // Nobody, the owner included, may create files in the record folder any more.
    fs::permissions(cartella(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);

    // Root writes through missing permissions: the child gives up its privileges first.
    int fds[2];
    // The pipe carries the child's findings back to the parent, because checks made in a forked
    // child would not reach the test.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // The group is changed before the user, because after giving up root the process could no
        // longer change its group. Exit code 3 tells the parent that the switch was refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const record::Record r = record::load(cartella());
        const auto outcome = record::save(cartella(), r.punti, "9", "Nuovo");
        // The fields are joined by '|', with the error last so that its own text needs no
        // escaping.
        const std::string report =
            r.punti + '|' + std::to_string(static_cast<int>(outcome.result)) + '|' + outcome.errore;
        const bool sent =
            ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(fds[1]);
    // The parent closed its write end first, so the read loop sees end of file once the child has
    // exited.
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "running as root without the right to become another user";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const auto first = report.find('|');
    const auto second = report.find('|', first + 1);
    ASSERT_NE(second, std::string::npos) << report;
    EXPECT_EQ(report.substr(0, first), "4\r\n");
    EXPECT_EQ(report.substr(first + 1, second - first - 1),
              std::to_string(static_cast<int>(SaveResult::Failed)));
    EXPECT_EQ(report.substr(second + 1),
              "Impossibile scrivere nella cartella " + cartella() + ": permesso negato");
    EXPECT_EQ(bytesOf(score()), "4\r\n");
    EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
    // Not even the lock file could be made there.
    EXPECT_EQ(entries(), (std::vector<std::string>{std::string(record::kNameFileName),
                                                   std::string(record::kScoreFileName)}));
}

// A record file replaced by a directory: load shows that file empty, reads the other, and names
// the blocked path. save fails before replacing either file, so the pair is never half new.
TEST_F(RecordDir, ARecordFileThatIsADirectoryIsShownEmptyAndNeverHalfReplaced) {
    struct Row {
        const char* name;
        bool scoreIsDirectory;
    };
    for (const Row row :
         {Row{"score file is a directory", true}, Row{"name file is a directory", false}}) {
        SCOPED_TRACE(row.name);
        // The folder is rebuilt for each row, so the directory made in the first row does not
        // remain for the second.
        fs::remove_all(cartella());
        fs::create_directory(cartella());
        const std::string blocked = row.scoreIsDirectory ? score() : name();
        const std::string other = row.scoreIsDirectory ? name() : score();
        fs::create_directory(blocked);
        put(other, "2\r\n");

        const record::Record r = record::load(cartella());
        EXPECT_EQ(row.scoreIsDirectory ? r.punti : r.nome, "");
        EXPECT_EQ(row.scoreIsDirectory ? r.nome : r.punti, "2\r\n");
        EXPECT_NE(r.errore.find(blocked), std::string::npos) << r.errore;

        const auto outcome = record::save(cartella(), "", "3", "Nuovo");
        EXPECT_EQ(outcome.result, SaveResult::Failed);
        // The error names the blocked path and says it is a folder; the other file and the
        // folder's entries stay as they were.
        EXPECT_EQ(outcome.errore, "Impossibile scrivere il file " + blocked + ": è una cartella");
        EXPECT_TRUE(fs::is_directory(blocked));
        EXPECT_EQ(bytesOf(other), "2\r\n");
        EXPECT_EQ(entries(), recordFiles());
    }
}

// Opening a FIFO for reading waits until a writer appears, so load must give that file up, show it
// empty and name it in the reason.
TEST_F(RecordDir, AFifoInPlaceOfARecordFileDoesNotHoldUpTheLoad) {
    ASSERT_EQ(::mkfifo(score().c_str(), 0644), 0);
    put(name(), "Sole\r\n");
    const record::Record r = record::load(cartella());
    EXPECT_EQ(r.punti, "");
    EXPECT_EQ(r.nome, "Sole\r\n");
    EXPECT_NE(r.errore.find(score()), std::string::npos) << r.errore;
}

// The record shown at start-up is 1, but another save has since stored 3. A score above the shown
// record is compared again with the stored one: below it or equal to it gives Overtaken and leaves
// the files alone. The Saved row changes the files, so it comes last.
TEST_F(RecordDir, ARecordStoredSinceStartUpIsNeverOverwrittenByALowerOne) {
    put(score(), "1\r\n");
    put(name(), "Primo\r\n");
    const record::Record shown = record::load(cartella());
    // Another copy of the game, started with the same record, has left with 3 since.
    ASSERT_EQ(record::save(cartella(), shown.punti, "3", "Alice").result, SaveResult::Saved);

    struct Row {
        const char* name;
        const char* lblScore;
        SaveResult result;
        const char* scoreAfter;
        const char* nameAfter;
    };
    const Row rows[] = {
        {"above the record shown, below the one stored", "2", SaveResult::Overtaken, "3\r\n",
         "Alice\r\n"},
        {"equal to the one stored: the holder keeps it", "3", SaveResult::Overtaken, "3\r\n",
         "Alice\r\n"},
        {"not above the record shown", "1", SaveResult::NotARecord, "3\r\n", "Alice\r\n"},
        {"above both", "4", SaveResult::Saved, "4\r\n", "Bruno\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto outcome = record::save(cartella(), shown.punti, row.lblScore, "Bruno");
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.errore, "");
        EXPECT_EQ(bytesOf(score()), row.scoreAfter);
        EXPECT_EQ(bytesOf(name()), row.nameAfter);
        EXPECT_EQ(entries(), recordFiles());
    }
}

// One save step, with what a crash or a failure at that step must lead to; kSteps lists them in
// the order save reaches them.
struct StepRow {
    const char* name;
    SaveStep step;
    bool decided;           // the new record is decided: a crash here ends in it
    const char* failure;    // the error when the step fails ("" if the save still holds)
    std::size_t leftBehind; // how many more files than recordFiles() a crash here leaves
};

// Every step of a save; '@' in a failure stands for the record folder.
const StepRow kSteps[] = {
    {"locked and compared", SaveStep::Compared, false,
     "Impossibile scrivere il file @qorv.txt: operazione interrotta", 0},
    {"new files written", SaveStep::TempsWritten, false,
     "Impossibile scrivere il file @.quorvani.journal: operazione interrotta", 2},
    {"journal written", SaveStep::JournalWritten, false,
     "Impossibile scrivere il file @.quorvani.journal: operazione interrotta", 3},
    {"journal in place", SaveStep::JournalCommitted, true,
     "Impossibile sostituire il file @qorv.txt: operazione interrotta; il record precedente è "
     "rimasto com'era",
     3},
    {"old score set aside", SaveStep::ScoreSetAside, true,
     "Impossibile sostituire il file @qorv.txt: operazione interrotta; il record precedente è "
     "rimasto com'era",
     3},
    {"score replaced", SaveStep::ScoreReplaced, true,
     "Impossibile sostituire il file @nomqorv.txt: operazione interrotta; il record precedente "
     "è rimasto com'era",
     3},
    {"name replaced", SaveStep::NameReplaced, true, "", 2},
};

class SaveSteps : public RecordDir {
  protected:
    // The old record, its files private to their owner.
    void putOldRecord() {
        // A fresh folder for each row, so no leftovers from the previous row's crash remain.
        fs::remove_all(cartella());
        fs::create_directory(cartella());
        put(score(), "4\r\n");
        put(name(), "Vecchio\r\n");
        // Owner-only modes, so the tests can see that the files put in later keep them.
        for (const std::string& file : {score(), name()})
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        record::load(cartella());
    }
    // Saves 9 by "Nuovo" over the old record in a child process killed at `step`; true when
    // the save reached the step.
    bool crashAt(SaveStep step) {
        // The save runs in a child so that the crash ends only that process. The hook exits at
        // once with no clean-up, as a killed process would.
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            record::save(cartella(), "4\r\n", "9", "Nuovo", [&](SaveStep reached) {
                if (reached == step)
                    ::_exit(42);
                // Every other step is let through, so the save goes on until it reaches the chosen
                // one.
                return true;
            });
            ::_exit(1);
        }
        int status = 0;
        // Only exit code 42 counts. Exit code 1 means save returned without ever reaching the
        // step.
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 42;
    }
    static mode_t modeOf(const std::string& file) {
        struct stat st {};
        // Keeps the permission bits together with setuid, setgid and sticky. A file that cannot be
        // read gives 0, which fails every mode check.
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// A save killed at any step: the next start reads the old pair or the new one, never
// one of each, and finds nothing left of the killed save.
TEST_F(SaveSteps, ACrashAtAnyStepEndsInTheOldPairOrTheNewOne) {
    for (const auto& row : kSteps) {
        SCOPED_TRACE(row.name);
        putOldRecord();
        ASSERT_TRUE(crashAt(row.step)) << "the save never reached the step";
        // Counted before any load, so this is what the crash itself left in the folder.
        EXPECT_EQ(entries().size(), recordFiles().size() + row.leftBehind);

        // The next start-up tidies the folder. From JournalCommitted on it carries out the
        // journal, and before that it discards the temporaries.
        const record::Record r = record::load(cartella());
        // The journal decides: a crash from JournalCommitted on ends in the new pair, and any
        // earlier crash in the old one.
        const std::string scoreAfter = row.decided ? "9\r\n" : "4\r\n";
        const std::string nameAfter = row.decided ? "Nuovo\r\n" : "Vecchio\r\n";
        EXPECT_EQ(r.punti, scoreAfter);
        EXPECT_EQ(r.nome, nameAfter);
        EXPECT_EQ(r.errore, "");
        EXPECT_EQ(bytesOf(score()), scoreAfter);
        EXPECT_EQ(bytesOf(name()), nameAfter);
        // The files keep mode 0600 whether they come from the recovery or were never touched.
        EXPECT_EQ(modeOf(score()), 0600u);
        EXPECT_EQ(modeOf(name()), 0600u);
        EXPECT_EQ(entries(), recordFiles());

        // After recovery a normal save works and leaves nothing behind.
        EXPECT_EQ(record::save(cartella(), r.punti, "10", "Dopo").result, SaveResult::Saved);
        EXPECT_EQ(bytesOf(score()), "10\r\n");
        EXPECT_EQ(bytesOf(name()), "Dopo\r\n");
        EXPECT_EQ(entries(), recordFiles());
    }
}

// A save killed at a step leaves its files to the next save as well, which finishes
// what was decided before it compares.
TEST_F(SaveSteps, TheNextSaveFinishesACrashedOneBeforeItCompares) {
    // Before it compares, the next save carries out a decided crash. 7 then loses to the stored 9
    // and gives Overtaken; when the crash was not decided, 7 beats the old 4 and gives Saved.
    for (const auto& row : kSteps) {
        SCOPED_TRACE(row.name);
        putOldRecord();
        ASSERT_TRUE(crashAt(row.step)) << "the save never reached the step";

        // A copy that showed the old record leaves with 7: only above the old one.
        const auto outcome = record::save(cartella(), "4\r\n", "7", "Settimo");
        EXPECT_EQ(outcome.result, row.decided ? SaveResult::Overtaken : SaveResult::Saved);
        EXPECT_EQ(bytesOf(score()), row.decided ? "9\r\n" : "7\r\n");
        EXPECT_EQ(bytesOf(name()), row.decided ? "Nuovo\r\n" : "Settimo\r\n");
        EXPECT_EQ(entries(), recordFiles());
    }
}

// A step that fails keeps the old record and the files' modes, says where it failed,
// and leaves nothing behind.
TEST_F(SaveSteps, AFailureAtAnyStepKeepsTheOldRecordAndCleansUp) {
    for (const auto& row : kSteps) {
        SCOPED_TRACE(row.name);
        putOldRecord();
        // The hook returns false only at row.step, which makes that one step fail.
        const auto outcome = record::save(cartella(), "4\r\n", "9", "Nuovo",
                                          [&](SaveStep step) { return step != row.step; });
        std::string expected = row.failure;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, cartella());
        EXPECT_EQ(outcome.errore, expected);
        // Only the NameReplaced row has no failure text. Both files are already new there, and
        // only the clean-up fails, leaving 2 extra files that the load below removes before
        // entries() is checked.
        if (expected.empty()) {
            // Only the clean-up failed: the record is saved, and the next start tidies up.
            EXPECT_EQ(outcome.result, SaveResult::Saved);
            EXPECT_EQ(bytesOf(score()), "9\r\n");
            EXPECT_EQ(bytesOf(name()), "Nuovo\r\n");
            EXPECT_EQ(entries().size(), recordFiles().size() + 2);
            EXPECT_EQ(record::load(cartella()).punti, "9\r\n");
        } else {
            // Every other failure undoes the save: the old pair is kept, and the folder holds only
            // the lock file and the two record files.
            EXPECT_EQ(outcome.result, SaveResult::Failed);
            EXPECT_EQ(bytesOf(score()), "4\r\n");
            EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
        }
        EXPECT_EQ(modeOf(score()), 0600u);
        EXPECT_EQ(modeOf(name()), 0600u);
        EXPECT_EQ(entries(), recordFiles());
    }
}

// No score file existed before. A save that fails at ScoreReplaced must take its new score file
// away rather than leave it behind.
TEST_F(RecordDir, AFailedSaveWithoutAnOldScoreFileLeavesNoneBehind) {
    put(name(), "Vecchio\r\n");
    const auto outcome = record::save(cartella(), "", "9", "Nuovo", [](SaveStep step) {
        return step != SaveStep::ScoreReplaced;
    });
    EXPECT_EQ(outcome.result, SaveResult::Failed);
    EXPECT_FALSE(fs::exists(score()));
    EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
    EXPECT_EQ(record::load(cartella()).punti, "");
}

// load removes files named the way the save names its temporaries, and keeps files that only look
// alike. A journal without its closing "fine" line counts as never written.
TEST_F(RecordDir, WhatASaveCutShortLeftIsRemovedAndADamagedJournalForgotten) {
    put(score(), "4\r\n");
    put(name(), "Vecchio\r\n");
    const std::vector<std::string> leftovers = {".qorv.txt.999-0-1.tmp", ".nomqorv.txt.999-1-1.tmp",
                                                ".qorv.txt.999-0-1.tmp.old",
                                                ".quorvani.journal.999-2-1.tmp"};
    // Each leftover holds 9, so taking any of them for the record would show in the score.
    for (const std::string& file : leftovers)
        put(path(file), "9\r\n");
    // Files of the user that only look alike stay.
    put(path(".qorv.txt.mio"), "x");
    put(path("qorv.txt.tmp"), "x");
    // A journal is whole or absent; one cut short is not taken for a record.
    put(path(record::kJournalFileName), "quorvani journal 1\n- - 3\n9\r\n\n- - 7\nNuo");

    const record::Record r = record::load(cartella());
    EXPECT_EQ(r.punti, "4\r\n");
    EXPECT_EQ(r.nome, "Vecchio\r\n");
    std::vector<std::string> expected = recordFiles();
    expected.push_back(".qorv.txt.mio");
    expected.push_back("qorv.txt.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

// A complete journal holds the new pair. When it cannot be carried out because a folder stands in
// place of the name file, load still shows the journal's pair, gives a reason, and keeps the
// journal for a later attempt.
TEST_F(RecordDir, AJournalThatCannotBeCarriedOutIsStillTheRecordShown) {
    put(score(), "9\r\n");
    put(name(), "Vecchio\r\n");
    put(path(record::kJournalFileName),
        "quorvani journal 1\n- - 3\n9\r\n\n- - 7\nNuovo\r\n\nfine\n");
    // The name file cannot be replaced: a folder stands in its place.
    fs::remove(name());
    fs::create_directory(name());
    const record::Record r = record::load(cartella());
    EXPECT_EQ(r.punti, "9\r\n");
    EXPECT_EQ(r.nome, "Nuovo\r\n");
    EXPECT_NE(r.errore, "");
    EXPECT_TRUE(fs::exists(path(record::kJournalFileName)));
}

struct ModeRow {
    const char* name;
    mode_t scoreMode;
    mode_t nameMode;
};

// Each new file takes the mode of the file it replaces, read-only modes included; the journal
// takes the name file's mode.
TEST_F(SaveSteps, TheNewFilesKeepTheModeOfTheOldOnes) {
    const ModeRow rows[] = {
        {"private to the owner", 0600, 0600},
        {"group may write", 0660, 0660},
        {"each its own", 0644, 0640},
        {"read-only", 0444, 0400},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        putOldRecord();
        ASSERT_EQ(::chmod(score().c_str(), row.scoreMode), 0);
        ASSERT_EQ(::chmod(name().c_str(), row.nameMode), 0);
        mode_t journalMode = 0;
        const auto outcome = record::save(cartella(), "4\r\n", "9", "Nuovo", [&](SaveStep step) {
            // The journal exists at this step, so its mode can be read while the save goes on.
            if (step == SaveStep::JournalCommitted)
                journalMode = modeOf(path(record::kJournalFileName));
            return true;
        });
        EXPECT_EQ(outcome.result, SaveResult::Saved);
        EXPECT_EQ(modeOf(score()), row.scoreMode);
        EXPECT_EQ(modeOf(name()), row.nameMode);
        EXPECT_EQ(journalMode, row.nameMode) << "the journal holds the name";
    }
    {
        SCOPED_TRACE("no old files: the defaults of a new file");
        fs::remove(score());
        fs::remove(name());
        // umask can only be read by setting it, so it is set and then put back. With a mask of
        // 022, new files get 0666 & ~022, which is 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        EXPECT_EQ(record::save(cartella(), "", "9", "Nuovo").result, SaveResult::Saved);
        EXPECT_EQ(modeOf(score()), 0666u & ~mask);
        EXPECT_EQ(modeOf(name()), 0666u & ~mask);
    }
}

TEST_F(SaveSteps, TheNewFilesKeepTheGroupOfTheOldOnes) {
    // Only root may give a file a group it does not belong to.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file a group of choice needs root";
    putOldRecord();
    // An owner of -1 leaves the owner as it is and changes only the group, a different one for
    // each file.
    ASSERT_EQ(::chown(score().c_str(), static_cast<uid_t>(-1), 4242), 0);
    ASSERT_EQ(::chown(name().c_str(), static_cast<uid_t>(-1), 4343), 0);
    EXPECT_EQ(record::save(cartella(), "4\r\n", "9", "Nuovo").result, SaveResult::Saved);
    struct stat st {};
    ASSERT_EQ(::stat(score().c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4242u);
    ASSERT_EQ(::stat(name().c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4343u);
}

// A folder shared by several users with the sticky bit, as /tmp is: a user may rename
// over their own files only.
TEST_F(RecordDir, InASharedFolderOnlyTheOwnersFilesAreReplaced) {
    // Making files and a folder that belong to other users needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to set up";
    // Two user ids that are not root: one owns the folder and the lock file, the other runs the
    // save.
    const uid_t other = 65534;
    const uid_t player = 65533;
    struct Row {
        const char* name;
        uid_t filesOwner;
        SaveResult result;
    };
    for (const Row row : {Row{"the files are another user's", other, SaveResult::Failed},
                          Row{"the files are the player's", player, SaveResult::Saved}}) {
        SCOPED_TRACE(row.name);
        fs::remove_all(cartella());
        fs::create_directory(cartella());
        put(score(), "4\r\n");
        put(name(), "Vecchio\r\n");
        // The lock file exists and belongs to the other user in both rows, so only the owner of
        // the record files differs between the rows.
        put(path(record::kLockFileName), "");
        for (const std::string& file : {score(), name()}) {
            // Anyone may write the files, so only the sticky bit stands in the way of replacing
            // them.
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
            ASSERT_EQ(::chown(file.c_str(), row.filesOwner, row.filesOwner), 0);
        }
        ASSERT_EQ(::chown(path(record::kLockFileName).c_str(), other, other), 0);
        ASSERT_EQ(::chown(cartella().c_str(), other, other), 0);
        // Mode 01777 makes the folder writable by all and sets the sticky bit, which lets only a
        // file's owner rename over it or delete it.
        ASSERT_EQ(::chmod(cartella().c_str(), 01777), 0);
        // Adds traverse permission on the root, so the player can reach the shared folder.
        fs::permissions(root().string(), fs::perms::others_exec, fs::perm_options::add);

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            if (::setgid(player) != 0 || ::setuid(player) != 0)
                ::_exit(3);
            const record::Record r = record::load(cartella());
            const auto outcome = record::save(cartella(), r.punti, "9", "Nuovo");
            const std::string report =
                std::to_string(static_cast<int>(outcome.result)) + '|' + outcome.errore;
            ::_exit(::write(fds[1], report.data(), report.size()) ==
                            static_cast<ssize_t>(report.size())
                        ? 0
                        : 4);
        }
        ::close(fds[1]);
        std::string report;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            report.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        const auto bar = report.find('|');
        ASSERT_NE(bar, std::string::npos) << report;
        EXPECT_EQ(report.substr(0, bar), std::to_string(static_cast<int>(row.result)));
        const std::string error = report.substr(bar + 1);
        if (row.result == SaveResult::Failed) {
            // The error says why the replacement is refused, and the old pair stays.
            EXPECT_EQ(error, "Impossibile sostituire il file " + score() +
                                 ": appartiene a un altro utente, in una cartella condivisa "
                                 "dove solo il proprietario può sostituirlo");
            EXPECT_EQ(bytesOf(score()), "4\r\n");
            EXPECT_EQ(bytesOf(name()), "Vecchio\r\n");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(bytesOf(score()), "9\r\n");
            EXPECT_EQ(bytesOf(name()), "Nuovo\r\n");
        }
        EXPECT_EQ(entries(), recordFiles());
        // In both rows the files keep their owner and mode 0666: a save by their owner puts in new
        // files that match the old ones.
        for (const std::string& file : {score(), name()}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, row.filesOwner) << file;
            EXPECT_EQ(st.st_mode & 0777, 0666u) << file;
        }
    }
}

// The flags of every descriptor of this process open on `file`, as the kernel keeps them.
std::vector<int> openFlagsOn(const std::string& file) {
    std::vector<int> flags;
    std::error_code ec;
    // Made canonical so that it compares equal with the targets of /proc/self/fd. On an error the
    // path is empty and matches no descriptor.
    const fs::path target = fs::canonical(file, ec);
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        // Each entry in /proc/self/fd is a link to what that descriptor has open; only descriptors
        // on the file are kept.
        if (fs::read_symlink(fd.path(), linkError) != target || linkError)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.rfind("flags:", 0) == 0)
                flags.push_back(std::stoi(line.substr(6), nullptr, 8));
    }
    return flags;
}

// On a network disk (NFS) an exclusive lock is granted only on a file open for writing: a
// lock file open for reading only would make every save fail there.
TEST_F(RecordDir, TheFolderIsLockedThroughALockFileOpenForWriting) {
    std::vector<int> flags;
    // At Compared the lock is held, so its descriptor is open while the hook looks.
    const auto outcome = record::save(cartella(), "", "5", "Sole", [&](SaveStep step) {
        if (step == SaveStep::Compared)
            flags = openFlagsOn(path(record::kLockFileName));
        return true;
    });
    EXPECT_EQ(outcome.result, SaveResult::Saved) << outcome.errore;
    // Exactly one descriptor is open on the lock file while the save holds it.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_NE(flags[0] & O_ACCMODE, O_RDONLY);
    EXPECT_NE(flags[0] & O_CLOEXEC, 0) << "a program the game starts would hold the lock";
}

// Line breaks, tabs, VT, FF, NEL and the line and paragraph separators become one blank per run,
// with none at the ends and none added beside an existing blank. Other control characters, ESC,
// DEL and C1 included, are dropped. Invalid UTF-8 is first read as Windows-1252 and then cleaned
// like any other text.
TEST(NomeSuUnaRiga, ANameBecomesOneLineWithoutControlCharacters) {
    const NameRow rows[] = {
        {"plain", "Sole", "Sole"},
        {"blanks and accents kept", " Piè  李 ", " Piè  李 "},
        {"LF between words", "Anna\nBruno", "Anna Bruno"},
        {"CR LF between words", "Anna\r\nBruno", "Anna Bruno"},
        {"several breaks", "Anna\n\n\r\nBruno", "Anna Bruno"},
        {"tab", "Anna\tBruno", "Anna Bruno"},
        {"VT and FF", "A\vB\fC", "A B C"},
        {"NEL (C1)", "Anna\u0085Bruno", "Anna Bruno"},
        {"line and paragraph separators", "Anna\u2028Bruno\u2029Carla", "Anna Bruno Carla"},
        {"breaks at the ends dropped", "\r\nAnna\n", "Anna"},
        {"a break beside a blank adds none", "Anna \nBruno", "Anna Bruno"},
        {"escape sequence loses its ESC", "\x1b[31mRosso\x1b[0m", "[31mRosso[0m"},
        {"NUL, BEL, DEL dropped", "A\0B\aC\x7f"s + "D", "ABCD"},
        {"C1 CSI dropped", "A\u009b2JB", "A2JB"},
        {"only controls", "\n\x1b\u0085", ""},
        {"empty", "", ""},
        {"not UTF-8: read as Windows-1252", "\xE8\x0A\x81x", "è x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = record::nomeSuUnaRiga(row.nome);
        EXPECT_EQ(line, row.atteso);
        // Whatever goes in, the line that comes out is valid UTF-8.
        EXPECT_TRUE(record::isValidUtf8(line));
    }
}

TEST_F(RecordDir, ANameWithLineBreaksIsSavedOnOneLine) {
    // save cleans the name with the same rule before writing: the LF becomes a blank and the ESC
    // is dropped.
    EXPECT_EQ(record::save(cartella(), "", "5", "Anna\nBruno\x1b[0m").result, SaveResult::Saved);
    EXPECT_EQ(bytesOf(name()), "Anna Bruno[0m\r\n");
    EXPECT_EQ(record::load(cartella()).nome, "Anna Bruno[0m\r\n");
}

// save also accepts the SystemDir found at start-up. When the folder is "", a save that would be a
// record fails with the reason GetSystemDir gave. A score that is not a record still gives
// NotARecord, and a folder that was found saves normally.
TEST_F(RecordDir, TheReasonFoundAtStartUpIsTheReasonTheSaveFails) {
    put(root().string() + "/file", "x");
    const record::SystemDir cartella = record::GetSystemDir({root().string() + "/file", ""});
    ASSERT_EQ(cartella.dir, "");
    ASSERT_NE(cartella.errore, "");
    const auto outcome = record::save(cartella, "", "3", "Sole");
    EXPECT_EQ(outcome.result, SaveResult::Failed);
    EXPECT_EQ(outcome.errore, cartella.errore);
    EXPECT_EQ(record::save(cartella, "5", "3", "Sole").result, SaveResult::NotARecord);

    const record::SystemDir found = record::GetSystemDir({root().string(), ""});
    EXPECT_EQ(record::save(found, "", "3", "Sole").result, SaveResult::Saved);
    EXPECT_EQ(bytesOf(score()), "3\r\n");
}

} // namespace
