/*
 * Tests how QtSoundPlayer finds and plays sounds from an ordered list of folders. Helper functions
 * copy sounds generated at build time into temporary folders, so each test decides which files
 * each folder holds. pathOf turns a sound name into a file in the first folder that holds it, or
 * into an empty string. play and Suona only have to return without throwing, whatever the files.
 */
#include "testfiles.h"
#include "window/effects/soundplayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using effects::QtSoundPlayer;

QString generatedSound(const QString& name) {
    return QString::fromStdString(testfiles::generated("data/" + name.toStdString()));
}

bool place(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(QDir(folder).filePath(name));
    // False when the file cannot be opened or the write comes up short; an empty array writes a
    // zero-byte file and still succeeds.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray generatedBytes(const QString& name) {
    QFile file(generatedSound(name));
    // An unreadable source gives an empty array instead of failing here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SoundPlayer, WithoutItsFilesPlaysNothingAndGoesOn) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The second folder does not exist, so the player has to accept a folder it cannot list.
    QtSoundPlayer player({empty.path(), empty.filePath(QStringLiteral("../nowhere"))});
    for (const QString& name : QtSoundPlayer::soundNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(player.pathOf(name).isEmpty());
        EXPECT_NO_THROW(player.play(name));
        EXPECT_NO_THROW(player.Suona(empty.filePath(name)));
    }
    // With no child objects, the player built nothing for sounds it could not find.
    EXPECT_TRUE(player.findChildren<QObject*>().isEmpty()) << "nothing to load, nothing loaded";
}

TEST(SoundPlayer, TakesEachSoundFromTheFirstFolderThatHoldsIt) {
    QTemporaryDir program, shared;
    ASSERT_TRUE(program.isValid() && shared.isValid());
    ASSERT_TRUE(place(program.path(), QStringLiteral("a.wav"), generatedBytes("a.wav")));
    ASSERT_TRUE(place(shared.path(), QStringLiteral("a.wav"), generatedBytes("a.wav")));
    ASSERT_TRUE(place(shared.path(), QStringLiteral("c.wav"), generatedBytes("c.wav")));
    QtSoundPlayer player({program.path(), shared.path()});
    // a.wav sits in both folders; the one listed first wins.
    EXPECT_EQ(player.pathOf(QStringLiteral("a.wav")), QDir(program.path()).filePath("a.wav"));
    EXPECT_EQ(player.pathOf(QStringLiteral("c.wav")), QDir(shared.path()).filePath("c.wav"));
    // The lookup ignores a leading backslash.
    EXPECT_EQ(player.pathOf(QStringLiteral("\\c.wav")), player.pathOf(QStringLiteral("c.wav")))
        << "the names of the game begin with a separator";
    EXPECT_TRUE(player.pathOf(QStringLiteral("aok.wav")).isEmpty());
    EXPECT_TRUE(player.pathOf(QStringLiteral("e.wav")).isEmpty());
}

// With or without a sound device here, every call returns and the next sound may follow.
TEST(SoundPlayer, PlaysInQuickSuccessionAndSurvivesAnUnplayableFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("c.wav")})
        ASSERT_TRUE(place(folder.path(), name, generatedBytes(name)));
    // Begins with the RIFF and WAVE marks but holds no playable data; pathOf still finds it.
    ASSERT_TRUE(place(folder.path(), QStringLiteral("e.wav"), "RIFF\x10\0\0\0WAVEjunkjunk"));
    QtSoundPlayer player({folder.path()});
    ASSERT_FALSE(player.pathOf(QStringLiteral("e.wav")).isEmpty());
    // Names repeat and include some with no file, to check back-to-back calls.
    for (const char* name : {"a.wav", "c.wav", "e.wav", "\\a.wav", "aok.wav", "e.wav"})
        EXPECT_NO_THROW(player.play(QString::fromLatin1(name))) << name;
    EXPECT_NO_THROW(player.Suona(generatedSound(QStringLiteral("aok.wav"))));
}

} // namespace
