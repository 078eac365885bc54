#include "testo/nome.h"

#include <gtest/gtest.h>

namespace {

TEST(Nome, ANameCountsAsOneChildWhateverItsCapitalsAndBlanksAtTheEnds) {
    const struct {
        const char* nome;
        const char* chiave;
    } rows[] = {
        {"Sole", "sole"},
        {"  SOLE\t", "sole"},
        {"Sole Luna", "sole luna"}, // a blank inside stays
        {"ÈLIA", "èlia"},           // Latin-1 capitals
        {"ŁUKASZ", "łukasz"},       // Latin Extended-A
        {"ŞERBAN", "şerban"},       // Ş with a cedilla, as old keyboards write it
        {"Ștefan", "ștefan"},       // Romanian, with the comma below
        {"ȚARĂ", "țară"},
        {"ΑΝΝΑ", "αννα"},         // Greek
        {"Άννα Ώρα", "άννα ώρα"}, // Greek with accents
        {"ОЛЯ", "оля"},           // Cyrillic
        {"ҐАННА", "ґанна"},       // Ukrainian
        {"", ""},
        {"   ", ""},
        {"A\xFF"
         "B",
         "a\xFF"
         "b"}, // bytes that are no UTF-8 are kept
    };
    for (const auto& row : rows)
        EXPECT_EQ(testo::chiave(row.nome), row.chiave) << row.nome;
}

TEST(Nome, AnEmptyNameIsShownAsSenzaNomeAndOthersWithoutTheirEndBlanks) {
    EXPECT_EQ(testo::nomeMostrato(" \t"), "Senza nome");
    EXPECT_EQ(testo::nomeMostrato(""), "Senza nome");
    EXPECT_EQ(testo::nomeMostrato("  Ștefan \n"), "Ștefan");
    EXPECT_EQ(testo::nomeMostrato("Sole Luna"), "Sole Luna");
}

} // namespace
