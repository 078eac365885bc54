// The command line of quorvani-classe.
#include "classe/programma/comandi.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exit status and both outputs of one run.
struct Uscita {
    int status;
    std::string out, err;
};

// Captures the outputs in string streams, so the command prints nothing and its texts can be
// compared.
Uscita cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = classe::programma::esegui(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(Comando, AWrongCommandLineExitsWith2AndTheUsage) {
    // Every case is a command line the parser refuses, from an empty one to an option repeated in
    // its two spellings.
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
        // The error must begin with the program's name, checked by rfind anchored at 0.
        EXPECT_EQ(e.err.rfind("quorvani-classe: ", 0), 0u) << e.err;
        EXPECT_EQ(e.out, "");
    }
    EXPECT_NE(cli({"spedisci"}).err.find("comando sconosciuto: spedisci"), std::string::npos);
}

// Both spellings of help succeed and leave stderr empty.
TEST(Comando, HelpAndVersionGoToStandardOutput) {
    for (const char* help : {"-h", "--help"}) {
        const Uscita e = cli({help});
        EXPECT_EQ(e.status, 0);
        EXPECT_NE(e.out.find("prepara [--servizio NOME]"), std::string::npos);
        EXPECT_NE(e.out.find("Stato d'uscita"), std::string::npos);
        EXPECT_EQ(e.err, "");
    }
    // The version line is compared byte for byte against the build's macro.
    EXPECT_EQ(cli({"--version"}).out, std::string("quorvani-classe ") + QUORVANI_VERSION + "\n");
}

// With no system config folder there is nowhere to send, so invia stops with 1.
TEST(Comando, WithoutAClassInviaSaysSoAndFails) {
    ::setenv("XDG_CONFIG_DIRS", "/nessuna-cartella-quorvani", 1);
    const Uscita e = cli({"invia", "--cartella", "/nessuna"});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("nessuna classe è configurata"), std::string::npos) << e.err;
    const Uscita s = cli({"stato", "--cartella", "/nessuna"});
    EXPECT_EQ(s.status, 1);
    // stato reports the missing class on stdout yet still exits with 1.
    EXPECT_NE(s.out.find("Classe: nessuna"), std::string::npos) << s.out;
    ::unsetenv("XDG_CONFIG_DIRS");
}

} // namespace
