// The class server's rules that need no server: the system settings as QSettings reads them
// (and only the system's), the array literals the answers travel in, the Italian words of a
// failed login, and the command line of quorvani-classe.
#include "classe/configurazione.h"
#include "classe/connessione.h"
#include "classe/programma/comandi.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifdef QUORVANI_CON_QT
#include <QSettings>
#endif

namespace {

namespace fs = std::filesystem;
using classe::Guasto;

// Lays out XDG-style config folders under the test's temporary root, each with its own
// quorvani/quorvani.conf.
class ConfigurazioneTest : public support::TempFolderTest {
  protected:
    void write(const std::string& dir, const std::string& text) {
        fs::create_directories(root() / dir / "quorvani");
        support::put(root() / dir / "quorvani" / "quorvani.conf", text);
    }
    // Joins the folders' absolute paths with ':' and no leading separator, so {"a","b"} gives
    // root/a:root/b.
    std::string dirs(const std::vector<std::string>& names) const {
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : ":") + (root() / n).string();
        return out;
    }
};

// Folders are searched in list order and each key takes the first value found, so one file can
// supply servizio and a later one classe.
TEST_F(ConfigurazioneTest, TheFirstSystemFolderThatHoldsAKeyWinsKeyByKey) {
    write("a", "[classe]\nservizio=da_a\n");
    write("b", "[classe]\nservizio=da_b\nclasse=4B\n");
    const auto c = classe::leggiConfigurazione(dirs({"a", "b"}));
    EXPECT_TRUE(c.attiva());
    EXPECT_EQ(c.servizio, "da_a");
    // classe comes from b because a has no such key.
    EXPECT_EQ(c.classe, "4B");
    // file names a's file even though classe was read from b.
    EXPECT_EQ(c.file, (root() / "a/quorvani/quorvani.conf").string());
    const auto other = classe::leggiConfigurazione(dirs({"b", "a"}));
    // Swapping the order of the folders swaps which servizio wins.
    EXPECT_EQ(other.servizio, "da_b");
}

// attiva depends on servizio alone: classe is still read, and an unrelated section changes
// nothing.
TEST_F(ConfigurazioneTest, WithoutAServiceThereIsNoClass) {
    write("a", "[classe]\nclasse=4B\n[lavagna]\naperta=true\n");
    const auto c = classe::leggiConfigurazione(dirs({"a"}));
    EXPECT_FALSE(c.attiva());
    EXPECT_EQ(c.classe, "4B");
    // A folder with no file at all gives no class either.
    EXPECT_FALSE(classe::leggiConfigurazione(dirs({"nessuna"})).attiva());
}

// What is no regular file in the place of the school's file is passed over at once, as no
// file: a FIFO nobody writes to would otherwise hold the game's start-up for ever.
TEST_F(ConfigurazioneTest, AFifoOrAFolderInPlaceOfTheFileIsNoFile) {
    write("b", "[classe]\nservizio=da_b\n");
    fs::create_directories(root() / "fifo" / "quorvani");
    ASSERT_EQ(::mkfifo((root() / "fifo/quorvani/quorvani.conf").c_str(), 0600), 0);
    // A directory named quorvani.conf must be passed over too, not make the read fail.
    fs::create_directories(root() / "cartella" / "quorvani" / "quorvani.conf");
    const auto c = classe::leggiConfigurazione(dirs({"fifo", "cartella", "b"}));
    EXPECT_EQ(c.servizio, "da_b");
    // The file reported is b's, the only regular one of the three.
    EXPECT_EQ(c.file, (root() / "b/quorvani/quorvani.conf").string());
}

TEST_F(ConfigurazioneTest, AUsersOwnSettingsFileIsNeverRead) {
    write("sistema", "[classe]\nservizio=scuola\nclasse=4B\n");
    // The user's file sets servizio empty and another class; if it were read, it would blank or
    // override the system values.
    write("utente", "[classe]\nservizio=\nclasse=5C\n");
    ::setenv("XDG_CONFIG_HOME", (root() / "utente").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", dirs({"sistema"}).c_str(), 1);
    // Without an argument, the folders come from XDG_CONFIG_DIRS.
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
    // The user's file under XDG_CONFIG_HOME holds different values, so agreement with QSettings
    // here also shows that both pass it over.
    write("a", "[classe]\nservizio=da_a\n");
    write("b", "[classe]\nservizio=da_b\nclasse=\"4B ; bis\" ; commento\n");
    write("utente", "[classe]\nservizio=utente\nclasse=5C\n");
    ::setenv("XDG_CONFIG_HOME", (root() / "utente").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", dirs({"a", "b"}).c_str(), 1);
    QSettings qt(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("quorvani"),
                 QStringLiteral("quorvani"));
    qt.beginGroup(QStringLiteral("classe"));
    // Read in the same environment QSettings was just given, so both look at the same folders.
    const auto c = classe::leggiConfigurazione();
    EXPECT_EQ(qt.value(QStringLiteral("servizio")).toString().toStdString(), c.servizio);
    EXPECT_EQ(qt.value(QStringLiteral("classe")).toString().toStdString(), c.classe);
    EXPECT_EQ(c.servizio, "da_a");
    EXPECT_EQ(c.classe, "4B ; bis");
    ::unsetenv("XDG_CONFIG_DIRS");
}
#endif

// arrayDiTesti writes a PostgreSQL array literal from a list of optional texts.
TEST(Array, EveryTextComesBackAsItWas) {
    EXPECT_EQ(classe::arrayDiTesti({}), "{}");
    // A missing value becomes a bare NULL, while the text NULL is quoted, so the two stay
    // distinct.
    EXPECT_EQ(classe::arrayDiTesti({std::string("a"), std::nullopt, std::string("NULL")}),
              "{\"a\",NULL,\"NULL\"}");
    // Only quote and backslash get escaped; braces, commas, semicolons and single quotes need no
    // escape inside the double quotes.
    EXPECT_EQ(classe::arrayDiTesti({std::string("x\"y\\z"), std::string("{,} ;'")}),
              "{\"x\\\"y\\\\z\",\"{,} ;'\"}");
}

// erroreDiConnessione sorts libpq's error text into a Guasto with an Italian messaggio, and keeps
// the original text in dettaglio.
TEST(Errori, AFailedLoginIsSaidInItalian) {
    const auto refused = classe::erroreDiConnessione(
        "connection to server on socket \"/tmp/s/.s.PGSQL.5432\" failed: FATAL:  password "
        "authentication failed for user \"pc\"\n",
        true, false);
    EXPECT_EQ(refused.guasto, Guasto::AccessoRifiutato);
    EXPECT_NE(refused.messaggio.find("rifiutato l'accesso"), std::string::npos);
    EXPECT_NE(refused.dettaglio.find("password authentication failed"), std::string::npos);
    // The server's Italian wording of the same refusal is recognised too.
    EXPECT_EQ(classe::erroreDiConnessione("FATAL:  autenticazione con password fallita per "
                                          "l'utente \"pc\"",
                                          true, false)
                  .guasto,
              Guasto::AccessoRifiutato);
    // A password the client never sent also counts as a refused login.
    EXPECT_EQ(classe::erroreDiConnessione("fe_sendauth: no password supplied", true, true).guasto,
              Guasto::AccessoRifiutato);
    // A socket file that is not there means the server cannot be reached.
    EXPECT_EQ(classe::erroreDiConnessione("connection to server on socket \"/x\" failed: No such "
                                          "file or directory",
                                          false, false)
                  .guasto,
              Guasto::NonRaggiungibile);
    EXPECT_EQ(
        classe::erroreDiConnessione("definition of service \"x\" not found", false, false).guasto,
        Guasto::ServizioIgnoto);
    // A server shutting down is unreachable, not a refusal, although its text starts with FATAL
    // like the refusals above.
    EXPECT_EQ(
        classe::erroreDiConnessione("FATAL:  the database system is shutting down", true, false)
            .guasto,
        Guasto::NonRaggiungibile);
    const auto noDb =
        classe::erroreDiConnessione("FATAL:  database \"x\" does not exist", true, false);
    // A missing database gets a message that names the database.
    EXPECT_NE(noDb.messaggio.find("database"), std::string::npos);
}

// What one run of the command gave: its exit status and both outputs.
struct Uscita {
    int status;
    std::string out, err;
};

// Runs the command with string streams in place of the real outputs, so nothing is printed and
// both texts can be checked.
Uscita cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = classe::programma::esegui(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(Comando, AWrongCommandLineExitsWith2AndTheUsage) {
    // Each line is refused: no command, an unknown one, a second command word, an unknown option,
    // --cartella with no value or an empty one, an option the command does not take, and an option
    // given twice.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{},
                                               {"spedisci"},
                                               {"invia", "stato"},
                                               {"invia", "--veloce"},
                                               {"invia", "--cartella"},
                                               {"invia", "--cartella="},
                                               {"invia", "--servizio", "x"},
                                               {"prepara", "--cartella", "/tmp"},
                                               {"prepara", "--servizio", "a", "--servizio=b"}}) {
        const Uscita e = cli(args);
        EXPECT_EQ(e.status, 2) << testing::PrintToString(args);
        EXPECT_NE(e.err.find("Uso: quorvani-classe"), std::string::npos);
        // rfind from position 0 can only match at the start, so every error text must open with
        // the program's name.
        EXPECT_EQ(e.err.rfind("quorvani-classe: ", 0), 0u) << e.err;
        EXPECT_EQ(e.out, "");
    }
    EXPECT_NE(cli({"spedisci"}).err.find("comando sconosciuto: spedisci"), std::string::npos);
}

TEST(Comando, HelpAndVersionGoToStandardOutput) {
    for (const char* help : {"-h", "--help"}) {
        const Uscita e = cli({help});
        EXPECT_EQ(e.status, 0);
        // Help goes to stdout with status 0, and includes prepara's usage and the section on exit
        // statuses.
        EXPECT_NE(e.out.find("prepara [--servizio NOME]"), std::string::npos);
        EXPECT_NE(e.out.find("Stato d'uscita"), std::string::npos);
        EXPECT_EQ(e.err, "");
    }
    // QUORVANI_VERSION comes from the build; the output must be exactly name, space, version and
    // newline.
    EXPECT_EQ(cli({"--version"}).out, std::string("quorvani-classe ") + QUORVANI_VERSION + "\n");
}

// The folder named does not exist, so no system file is found and no class is configured.
TEST(Comando, WithoutAClassInviaSaysSoAndFails) {
    ::setenv("XDG_CONFIG_DIRS", "/nessuna-cartella-quorvani", 1);
    const Uscita e = cli({"invia", "--cartella", "/nessuna"});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("nessuna classe è configurata"), std::string::npos) << e.err;
    const Uscita s = cli({"stato", "--cartella", "/nessuna"});
    EXPECT_EQ(s.status, 1);
    // stato still describes the state on stdout, even though it exits with 1.
    EXPECT_NE(s.out.find("Classe: nessuna"), std::string::npos) << s.out;
    ::unsetenv("XDG_CONFIG_DIRS");
}

} // namespace
