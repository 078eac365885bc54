// Sounds and the pointer failing under a game: no sound server at all (PULSE_SERVER names
// a socket that is not there), sound files that vanish or break after the player read
// them, and a pointer file that is missing or damaged. The game must run on with the
// ordinary pointer and in silence.
#include "effect_game.h"
#include "game/partita.h"
#include "platform/animatedpointer.h"
#include "platform/canberrasounds.h"
#include "support/files.h"
#include "support/qtmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString generated(const QString& name) {
    return QStringLiteral(QUORVANI_ASSETS_DIR "/data/") + name;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    return QByteArray::fromStdString(support::readFile(path.toStdString()));
}

TEST(SoundFaults, SoundFilesThatBreakOrVanishLeaveTheGameRunningInSilence) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const std::string_view suono : game::kSuoni) {
        const QString name = QString::fromUtf8(suono.data(), static_cast<qsizetype>(suono.size()));
        ASSERT_TRUE(QFile::copy(generated(name), folder.filePath(name))) << name.toStdString();
    }

    // Broken before the player reads them: cut inside the header, and garbage.
    const QByteArray aok = readFile(folder.filePath("aok.wav"));
    ASSERT_GT(aok.size(), 100);
    ASSERT_TRUE(writeFile(folder.filePath("aok.wav"), aok.left(30)));
    ASSERT_TRUE(writeFile(folder.filePath("e.wav"), QByteArray(5000, '\x5A')));

    platform::CanberraSounds player({folder.path().toStdString()});
    player.prepare();
    // Gone or replaced while the game runs.
    ASSERT_TRUE(QFile::remove(folder.filePath("a.wav")));
    ASSERT_TRUE(QFile::remove(folder.filePath("c.wav")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("c.wav"));

    CountedSounds sounds(player);
    EffectGame game(&sounds, nullptr);
    Tavola& t = game.start();
    const int right = game.answer(30, 40);
    EXPECT_EQ(sounds.played, 30);
    EXPECT_EQ(t.partita().esatte(), right);
    EXPECT_EQ(t.partita().errate(), 30 - right);

    // And the game still ends as it should.
    game.fake.dialogs.log.clear();
    QTest::mouseClick(t.findChild<QToolButton*>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(game.fake.ending.calls, 1);
    ASSERT_EQ(game.fake.dialogs.log.size(), 2);
    EXPECT_TRUE(game.fake.dialogs.log[1].endsWith(QString::fromUtf8(game::kRecordSaved.data())));
}

struct PointerRow {
    const char* name;
    std::function<bool(const QString& path)> damage; // false if the damage could not be done
};

// The window shows its own pointer only while the animated one is installed.
bool showsAnimatedPointer(const QWidget& w) {
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::BitmapCursor;
}

TEST(PointerFaults, AMissingOrDamagedPointerFileLeavesTheOrdinaryPointer) {
    const QByteArray good = readFile(generated("numeri.ani"));
    ASSERT_GT(good.size(), 100);
    const PointerRow rows[] = {
        {"missing", [](const QString&) { return true; }},
        {"empty", [](const QString& p) { return writeFile(p, {}); }},
        {"cut in half", [&](const QString& p) { return writeFile(p, good.left(good.size() / 2)); }},
        {"cut inside its header", [&](const QString& p) { return writeFile(p, good.left(12)); }},
        {"garbage", [](const QString& p) { return writeFile(p, QByteArray(20000, '\xA5')); }},
        {"every frame zeroed",
         [&](const QString& p) {
             QByteArray bad = good;
             for (qsizetype i = 64; i < bad.size(); ++i)
                 bad[i] = 0;
             return writeFile(p, bad);
         }},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("numeri.ani");
        ASSERT_TRUE(row.damage(path));

        platform::AnimatedPointer pointer(path);
        const platform::AnimatedPointer& animated = pointer;
        EffectGame game(nullptr, &pointer);
        Tavola& t = game.start();
        EXPECT_FALSE(animated.cursor().has_value());
        EXPECT_FALSE(animated.animating());
        EXPECT_FALSE(showsAnimatedPointer(t));
        EXPECT_EQ(t.cursor().shape(), Qt::ArrowCursor);
        const int right = game.answer(5, 0);
        EXPECT_EQ(t.partita().esatte(), right);
        t.close();
        EXPECT_FALSE(t.isVisible());
    }
}

TEST(PointerFaults, APointerFileDamagedDuringTheGameSpoilsNoNewGame) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("numeri.ani");
    const QByteArray good = readFile(generated("numeri.ani"));
    ASSERT_TRUE(writeFile(path, good));

    platform::AnimatedPointer pointer(path);
    const platform::AnimatedPointer& animated = pointer;
    EffectGame game(nullptr, &pointer);
    Tavola& first = game.start();
    ASSERT_TRUE(animated.cursor().has_value()) << "the undamaged pointer file should load";
    EXPECT_TRUE(showsAnimatedPointer(first));
    game.answer(3, 0);

    // Cut while the first game shows it; "Nuovo gioco" reads it again.
    ASSERT_TRUE(writeFile(path, good.left(good.size() / 3)));
    first.findChild<QAction*>("new")->trigger();
    Tavola& second = *game.programma->tavola();
    ASSERT_NE(&second, &first);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&second));
    QTest::qWait(50);
    EXPECT_FALSE(animated.cursor().has_value());
    EXPECT_FALSE(showsAnimatedPointer(second));
    const int right = game.answer(5, 0);
    EXPECT_EQ(second.partita().esatte(), right);

    // Put right again, the next game has its animated pointer back.
    ASSERT_TRUE(writeFile(path, good));
    second.findChild<QAction*>("new")->trigger();
    Tavola& third = *game.programma->tavola();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&third));
    QTest::qWait(50);
    EXPECT_TRUE(showsAnimatedPointer(third));
}

} // namespace

int main(int argc, char** argv) {
    // No sound server: the one named here does not exist.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorvani-no-sound-server");
    return runWindowTests(argc, argv);
}
