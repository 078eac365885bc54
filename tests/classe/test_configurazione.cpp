// Which class server this computer sends to: the system's settings as QSettings reads them, and
// only the system's.
#include "classe/configurazione.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifdef QUORVANI_CON_QT
#include <QSettings>
#endif

namespace {

namespace fs = std::filesystem;

class ConfigurazioneTest : public support::TempFolderTest {
  protected:
    void write(const std::string& dir, const std::string& text) {
        fs::create_directories(root() / dir / "quorvani");
        support::put(root() / dir / "quorvani" / "quorvani.conf", text);
    }
    std::string dirs(const std::vector<std::string>& names) const {
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : ":") + (root() / n).string();
        return out;
    }
};

TEST_F(ConfigurazioneTest, TheFirstSystemFolderThatHoldsAKeyWinsKeyByKey) {
    write("a", "[classe]\nservizio=da_a\n");
    write("b", "[classe]\nservizio=da_b\nclasse=4B\n");
    const auto c = classe::leggiConfigurazione(dirs({"a", "b"}));
    EXPECT_TRUE(c.attiva());
    EXPECT_EQ(c.servizio, "da_a");
    EXPECT_EQ(c.classe, "4B");
    EXPECT_EQ(c.file, (root() / "a/quorvani/quorvani.conf").string());
    const auto other = classe::leggiConfigurazione(dirs({"b", "a"}));
    EXPECT_EQ(other.servizio, "da_b");
}

TEST_F(ConfigurazioneTest, WithoutAServiceThereIsNoClass) {
    write("a", "[classe]\nclasse=4B\n[lavagna]\naperta=true\n");
    const auto c = classe::leggiConfigurazione(dirs({"a"}));
    EXPECT_FALSE(c.attiva());
    EXPECT_EQ(c.classe, "4B");
    EXPECT_FALSE(classe::leggiConfigurazione(dirs({"nessuna"})).attiva());
}

// What is no regular file in the place of the school's file is passed over at once, as no
// file: a FIFO nobody writes to would otherwise hold the game's start-up for ever.
TEST_F(ConfigurazioneTest, AFifoOrAFolderInPlaceOfTheFileIsNoFile) {
    write("b", "[classe]\nservizio=da_b\n");
    fs::create_directories(root() / "fifo" / "quorvani");
    ASSERT_EQ(::mkfifo((root() / "fifo/quorvani/quorvani.conf").c_str(), 0600), 0);
    fs::create_directories(root() / "cartella" / "quorvani" / "quorvani.conf");
    const auto c = classe::leggiConfigurazione(dirs({"fifo", "cartella", "b"}));
    EXPECT_EQ(c.servizio, "da_b");
    EXPECT_EQ(c.file, (root() / "b/quorvani/quorvani.conf").string());
}

TEST_F(ConfigurazioneTest, AUsersOwnSettingsFileIsNeverRead) {
    write("sistema", "[classe]\nservizio=scuola\nclasse=4B\n");
    write("utente", "[classe]\nservizio=\nclasse=5C\n");
    ::setenv("XDG_CONFIG_HOME", (root() / "utente").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", dirs({"sistema"}).c_str(), 1);
    const auto c = classe::leggiConfigurazione();
    EXPECT_EQ(c.servizio, "scuola");
    EXPECT_EQ(c.classe, "4B");
    // Without a system file the user's still counts for nothing.
    ::setenv("XDG_CONFIG_DIRS", dirs({"vuota"}).c_str(), 1);
    write("utente", "[classe]\nservizio=altrove\n");
    EXPECT_FALSE(classe::leggiConfigurazione().attiva());
    ::unsetenv("XDG_CONFIG_DIRS");
}

#ifdef QUORVANI_CON_QT
// The same files read by Qt in system scope, the convention the game's settings follow.
TEST_F(ConfigurazioneTest, QSettingsInSystemScopeReadsTheSameValues) {
    write("a", "[classe]\nservizio=da_a\n");
    write("b", "[classe]\nservizio=da_b\nclasse=\"4B ; bis\" ; commento\n");
    write("utente", "[classe]\nservizio=utente\nclasse=5C\n");
    ::setenv("XDG_CONFIG_HOME", (root() / "utente").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", dirs({"a", "b"}).c_str(), 1);
    QSettings qt(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("quorvani"),
                 QStringLiteral("quorvani"));
    qt.beginGroup(QStringLiteral("classe"));
    const auto c = classe::leggiConfigurazione();
    EXPECT_EQ(qt.value(QStringLiteral("servizio")).toString().toStdString(), c.servizio);
    EXPECT_EQ(qt.value(QStringLiteral("classe")).toString().toStdString(), c.classe);
    EXPECT_EQ(c.servizio, "da_a");
    EXPECT_EQ(c.classe, "4B ; bis");
    ::unsetenv("XDG_CONFIG_DIRS");
}
#endif

} // namespace
