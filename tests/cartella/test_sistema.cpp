/*
 * Checks how cartella reads system settings. valoreIni picks one key's value out of INI text by
 * section, following QSettings' quoting, comments and escapes. fileDiSistema turns an
 * XDG_CONFIG_DIRS value into the quorvani.conf paths to try.
 */
#include "cartella/sistema.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using cartella::valoreIni;

TEST(Sistema, AValueIsReadAsQSettingsWritesIt) {
    // One text covers every case: a key repeated in three sections, a quoted semicolon, an empty
    // value, an unquoted comma and escape sequences.
    const std::string text = "; commento\n"
                             "[General]\n"
                             "servizio=fuori\n"
                             "[classe]\n"
                             "servizio = quorvani \n"
                             "classe=\"4B ; bis\" ; commento\n"
                             "vuota=\n"
                             "lista=a, b\n"
                             "scappata=\"a\\\"b\\\\c\\x00e8\"\n"
                             "[altro]\n"
                             "servizio=altrove\n";
    EXPECT_EQ(valoreIni(text, "classe", "servizio"), "quorvani");
    EXPECT_EQ(valoreIni(text, "classe", "classe"), "4B ; bis");
    EXPECT_EQ(valoreIni(text, "classe", "vuota"), "");
    // An unquoted comma makes QSettings read a list, so no single text comes back.
    EXPECT_EQ(valoreIni(text, "classe", "lista"), std::nullopt);
    EXPECT_EQ(valoreIni(text, "classe", "scappata"), "a\"b\\c\xC3\xA8");
    EXPECT_EQ(valoreIni(text, "classe", "manca"), std::nullopt);
    EXPECT_EQ(valoreIni(text, "General", "servizio"), "fuori");
    EXPECT_EQ(valoreIni(text, "altro", "servizio"), "altrove");
    // With CRLF line ends and a key given twice, the last value wins.
    EXPECT_EQ(valoreIni("[classe]\r\nservizio=a\r\nservizio=b\r\n", "classe", "servizio"), "b");
    // Section names match with case: [Classe] is not [classe].
    EXPECT_EQ(valoreIni("[Classe]\nservizio=a\n", "classe", "servizio"), std::nullopt);
}

TEST(Sistema, TheSystemFileIsInEtcXdgUnlessXdgConfigDirsSaysOtherwise) {
    EXPECT_EQ(cartella::fileDiSistema(""),
              std::vector<std::string>{"/etc/xdg/quorvani/quorvani.conf"});
    // The relative entry is dropped, and the trailing slash of /y/ is not doubled.
    EXPECT_EQ(cartella::fileDiSistema("/x:relativa:/y/"),
              (std::vector<std::string>{"/x/quorvani/quorvani.conf", "/y/quorvani/quorvani.conf"}));
}

} // namespace
