// The record under faults, as the player meets them through the window: each game starts,
// is played to a score above the old record and left with cmdExit1. Whatever the fault,
// the game runs on, the old record is never lost, and the last box tells the truth: the
// champion's message only when both files hold the new record, else the failure message.
//
// Disks that are full or read-only are small tmpfs mounts in a mount namespace of this
// program's own; where it cannot have one (no root), those rows are skipped and say so.
#include "game/partita.h"
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "record/record.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/qtmain.h"
#include "support/smalldisk.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Set by main(): this program has a mount namespace of its own.
bool privateMounts = false;
std::string noMountsReason;

const std::string kOldScore = "4\r\n";
const std::string kOldName = "Vecchio\r\n";

// The bytes of `file`; "<folder>" for a folder, nothing when there is nothing.
std::optional<std::string> bytesOf(const fs::path& file) {
    if (fs::is_directory(file))
        return "<folder>";
    return support::bytesOf(file);
}

using support::put;

using support::SmallDisk;

// One game with the fakes: started, played to `score` right answers, left with cmdExit1
// (after `meanwhile`, when given: what happens elsewhere during the game).
struct Game {
    QStringList leaving; // the texts of the boxes of the leaving, in order
    QString lblpunti;    // the record as the window showed it
    QString lblnome;
    int endings = 0;
};

Game play(const record::Environment& environment, int score,
          const std::function<void()>& meanwhile = {}) {
    FakeWorld fake(environment, 7);
    Game game;
    Programma programma(fake.world);
    programma.start();
    Tavola& t = *programma.tavola();
    t.Timer1()->stop();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&t));
    QCoreApplication::processEvents();
    game.lblpunti = t.findChild<QLabel*>("lblpunti")->text();
    game.lblnome = t.findChild<QLabel*>("lblnome")->text();

    auto* answer = t.findChild<QLineEdit*>("txtAnswer");
    auto* next = t.findChild<QToolButton*>("cmdNext");
    for (int done = 0; done < score;) {
        const int risultato = t.partita().risultato();
        const bool typable = risultato >= 0 && risultato <= 9999;
        QTest::keyClicks(answer, QString::number(typable ? risultato : 0));
        QTest::keyClick(answer, Qt::Key_Return);
        done += typable ? 1 : 0;
        QTest::keyClick(next, Qt::Key_Return);
    }
    EXPECT_EQ(t.partita().esatte(), score) << "the game did not run on";

    if (meanwhile)
        meanwhile();
    fake.dialogs.log.clear();
    QTest::mouseClick(t.findChild<QToolButton*>("cmdExit1"), Qt::LeftButton);
    const QString prefix = "box:" + QString::fromUtf8(game::kTitle.data()) + ":";
    for (const QString& line : fake.dialogs.log)
        game.leaving << (line.startsWith(prefix) ? line.mid(prefix.size()) : line);
    game.endings = fake.ending.calls;
    return game;
}

const QString kGoodbye = "Ciao a presto...Data 15/03/2002";
const QString kChampion = QString::fromUtf8(game::kRecordSaved.data());
const QString kNotSaved = QString::fromUtf8(game::recordNotSaved(""));

// The leaving said goodbye and then exactly one of the two record boxes, true to the files.
void expectTruthfulEnd(const Game& game, const fs::path& dir, bool saved,
                       const std::optional<std::string>& oldScore,
                       const std::optional<std::string>& oldName) {
    EXPECT_EQ(game.endings, 1);
    ASSERT_EQ(game.leaving.size(), 2) << game.leaving.join(" | ").toStdString();
    EXPECT_EQ(game.leaving[0], kGoodbye);
    const QString& last = game.leaving[1];
    const auto score = bytesOf(dir / "qorv.txt");
    const auto name = bytesOf(dir / "nomqorv.txt");
    const bool filesHoldTheNewRecord = score == "5\r\n" && name == "Sole\r\n";
    if (saved) {
        EXPECT_EQ(last, kChampion);
        EXPECT_TRUE(filesHoldTheNewRecord);
    } else {
        EXPECT_TRUE(last.startsWith(kNotSaved)) << last.toStdString();
        EXPECT_GT(last.size(), kNotSaved.size()) << "the failure says why";
        EXPECT_FALSE(filesHoldTheNewRecord);
        EXPECT_EQ(score, oldScore) << "the old record was lost";
        EXPECT_EQ(name, oldName) << "the old holder was lost";
    }
}

class RecordFaults : public support::TempFolderTest {
  protected:
    fs::path recordDir() const { return root() / "dati" / "quorvani"; }
    record::Environment environment() const { return {(root() / "dati").string(), {}}; }
};

struct FileRow {
    const char* name;
    std::function<void(const fs::path& dir)> damage;
    bool saved;
    std::function<void(const Game&)> shown; // what the record labels showed
};

TEST_F(RecordFaults, DamagedRecordFilesNeverStopTheGameNorLoseTheRecord) {
    std::string big = kOldScore;
    big.resize(10 * 1024 * 1024, '7');
    std::string garbage(4096, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 11);
    const FileRow rows[] = {
        {"a record file of 10 MB", [&](const fs::path& d) { put(d / "qorv.txt", big); }, true,
         [](const Game& g) {
             EXPECT_EQ(g.lblpunti.size(), static_cast<qsizetype>(record::kMaxReadBytes));
         }},
        {"a score file of binary garbage", [&](const fs::path& d) { put(d / "qorv.txt", garbage); },
         true, [](const Game& g) { EXPECT_FALSE(g.lblpunti.isEmpty()); }},
        {"a name file that is not UTF-8",
         [](const fs::path& d) { put(d / "nomqorv.txt", "\xC3(\xFF\r\n"); }, true,
         [](const Game& g) { EXPECT_EQ(g.lblnome, QString::fromUtf8("Ã(ÿ\r\n")); }},
        {"files left by a save cut short",
         [](const fs::path& d) {
             put(d / ".qorv.txt.999-0-1.tmp", "9\r\n");
             put(d / ".nomqorv.txt.999-1-1.tmp", "Altro\r\n");
             put(d / ".qorv.txt.999-0-1.tmp.old", "3\r\n");
         },
         true, [](const Game& g) { EXPECT_EQ(g.lblpunti, "4\r\n"); }},
        {"a score file that is a folder",
         [](const fs::path& d) {
             fs::remove(d / "qorv.txt");
             fs::create_directory(d / "qorv.txt");
         },
         false, [](const Game& g) { EXPECT_EQ(g.lblpunti, ""); }},
        {"a name file that is a folder",
         [](const fs::path& d) {
             fs::remove(d / "nomqorv.txt");
             fs::create_directory(d / "nomqorv.txt");
         },
         false, [](const Game& g) { EXPECT_EQ(g.lblnome, ""); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(recordDir());
        fs::create_directories(recordDir());
        put(recordDir() / "qorv.txt", kOldScore);
        put(recordDir() / "nomqorv.txt", kOldName);
        row.damage(recordDir());
        const auto oldScore = bytesOf(recordDir() / "qorv.txt");
        const auto oldName = bytesOf(recordDir() / "nomqorv.txt");

        const Game game = play(environment(), 5);
        row.shown(game);
        expectTruthfulEnd(game, recordDir(), row.saved, oldScore, oldName);
    }
}

TEST_F(RecordFaults, AMissingHomeIsMadeAndNoHomeAtAllIsReported) {
    {
        SCOPED_TRACE("HOME that does not exist yet");
        const fs::path home = root() / "case" / "sole";
        const Game game = play({{}, home.string()}, 5);
        EXPECT_EQ(game.lblpunti, "");
        expectTruthfulEnd(game, home / ".local/share/quorvani", true, std::nullopt, std::nullopt);
    }
    {
        SCOPED_TRACE("neither XDG_DATA_HOME nor HOME");
        const Game game = play({{}, {}}, 5);
        EXPECT_EQ(game.lblpunti, "");
        expectTruthfulEnd(game, root() / "nowhere", false, std::nullopt, std::nullopt);
        // The last box tells why there was no record folder, as found at the start.
        const std::string why = record::GetSystemDir({{}, {}}).errore;
        ASSERT_FALSE(why.empty());
        ASSERT_EQ(game.leaving.size(), 2);
        EXPECT_TRUE(game.leaving[1].endsWith(QString::fromUtf8(why)))
            << game.leaving[1].toStdString();
    }
    {
        SCOPED_TRACE("HOME below a file");
        put(root() / "file", "x");
        const Game game = play({{}, (root() / "file" / "home").string()}, 5);
        expectTruthfulEnd(game, root() / "file/home/.local/share/quorvani", false, std::nullopt,
                          std::nullopt);
        EXPECT_EQ(bytesOf(root() / "file"), "x");
        const std::string why =
            record::GetSystemDir({{}, (root() / "file" / "home").string()}).errore;
        ASSERT_FALSE(why.empty());
        ASSERT_EQ(game.leaving.size(), 2);
        EXPECT_TRUE(game.leaving[1].endsWith(QString::fromUtf8(why)))
            << game.leaving[1].toStdString();
    }
}

TEST_F(RecordFaults, ARecordStoredByAnotherCopyMeanwhileIsKeptAndNothingIsClaimed) {
    fs::create_directories(recordDir());
    put(recordDir() / "qorv.txt", kOldScore);
    put(recordDir() / "nomqorv.txt", kOldName);
    // Another copy of the game, started with the same record, leaves with 9 first.
    const Game game = play(environment(), 5, [&] {
        EXPECT_EQ(record::save(recordDir().string(), kOldScore, "9", "Altro").result,
                  record::SaveResult::Saved);
    });
    EXPECT_EQ(game.lblpunti, QString::fromUtf8(kOldScore));
    EXPECT_EQ(game.endings, 1);
    EXPECT_EQ(game.leaving, QStringList{kGoodbye}) << "no champion's box, no failure box";
    EXPECT_EQ(bytesOf(recordDir() / "qorv.txt"), "9\r\n");
    EXPECT_EQ(bytesOf(recordDir() / "nomqorv.txt"), "Altro\r\n");
}

struct ModeRow {
    const char* name;
    fs::perms mode;
};

TEST_F(RecordFaults, TheRecordFilesKeepTheirPermissionsThroughASave) {
    using P = fs::perms;
    const ModeRow rows[] = {
        {"private to the player", P::owner_read | P::owner_write},
        {"the group may write", P::owner_read | P::owner_write | P::group_read | P::group_write},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(recordDir());
        fs::create_directories(recordDir());
        for (const char* file : {"qorv.txt", "nomqorv.txt"}) {
            put(recordDir() / file, file == std::string("qorv.txt") ? kOldScore : kOldName);
            fs::permissions(recordDir() / file, row.mode);
        }
        const Game game = play(environment(), 5);
        expectTruthfulEnd(game, recordDir(), true, kOldScore, kOldName);
        for (const char* file : {"qorv.txt", "nomqorv.txt"})
            EXPECT_EQ(fs::status(recordDir() / file).permissions(), row.mode) << file;
    }
}

struct DiskRow {
    const char* name;
    int pagesLeft;   // room left after filling; -1: the disk is made read-only instead
    const char* why; // the end of the failure message
};

TEST_F(RecordFaults, AFullOrReadOnlyDiskKeepsTheOldRecordAndSaysSo) {
    if (!privateMounts)
        GTEST_SKIP() << "no mount namespace of its own (" << noMountsReason
                     << "): full and read-only disks need root";
    const DiskRow rows[] = {
        {"full disk", 0, "il disco è pieno"},
        {"room for the score file only", 1, "il disco è pieno"},
        {"read-only disk", -1, "il disco è di sola lettura"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(recordDir());
        SmallDisk disk(recordDir());
        ASSERT_TRUE(disk.mounted()) << disk.error();
        put(recordDir() / "qorv.txt", kOldScore);
        put(recordDir() / "nomqorv.txt", kOldName);
        if (row.pagesLeft >= 0)
            ASSERT_EQ(disk.fill(row.pagesLeft), ENOSPC);
        else
            ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);

        const Game game = play(environment(), 5);
        EXPECT_EQ(game.lblpunti, QString::fromUtf8(kOldScore));
        EXPECT_EQ(game.lblnome, QString::fromUtf8(kOldName));
        expectTruthfulEnd(game, recordDir(), false, kOldScore, kOldName);
        ASSERT_EQ(game.leaving.size(), 2);
        EXPECT_TRUE(game.leaving[1].endsWith(QString::fromUtf8(row.why)))
            << game.leaving[1].toStdString();
        // No temporary file of the record is left to fill the disk further (the history's
        // database lives in the same folder).
        for (const auto& entry : fs::directory_iterator(recordDir())) {
            const std::string file = entry.path().filename().string();
            EXPECT_TRUE(file == "qorv.txt" || file == "nomqorv.txt" ||
                        file == record::kLockFileName || file == "riempitivo" ||
                        file.starts_with("storico"))
                << file;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The mount namespace is made while the program is still one thread, as unshare asks;
    // mounts made in it are private and vanish with the program.
    noMountsReason = support::enterPrivateMounts();
    privateMounts = noMountsReason.empty();
    return runWindowTests(argc, argv);
}
