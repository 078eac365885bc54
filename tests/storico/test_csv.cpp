// The CSV of a child's games, as a spreadsheet with Italian settings opens it.
#include "storico_test.h"

namespace {

using namespace storico_test;

// Text fields that start with =, -, + or @ get a leading apostrophe. Any field with a comma,
// semicolon, double quote, newline or an outer space is put in quotes, with inner quotes doubled.
// "@Sole," gets both. A number such as "-3" is left bare.
TEST(Regole, CsvFieldsAreQuotedWhereASpreadsheetNeedsIt) {
    const struct {
        const char* in;
        bool testo;
        const char* out;
    } rows[] = {
        {"Sole", true, "Sole"},
        {"Rossi, Anna", true, "\"Rossi, Anna\""},
        {"il \"grande\"", true, "\"il \"\"grande\"\"\""},
        {"due\nrighe", true, "\"due\nrighe\""},
        {" Sole ", true, "\" Sole \""},
        {"=1+2", true, "'=1+2"},
        {"-3", true, "'-3"},
        {"@Sole,", true, "\"'@Sole,\""},
        {"Rossi; Anna", true, "\"Rossi; Anna\""},
        {"+39 333", true, "'+39 333"},
        {"83,3", false, "\"83,3\""},
        {"-3", false, "-3"},
        {"è", true, "è"},
        {"", true, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::campoCsv(row.in, row.testo), row.out) << row.in;
}

// One decimal with a comma. A half rounds away from zero: -2.25 gives "-2,3".
TEST(Regole, CsvDecimalsHaveOneDigitAfterAComma) {
    EXPECT_EQ(storico::decimaleCsv(83.333), "83,3");
    EXPECT_EQ(storico::decimaleCsv(100.0), "100,0");
    EXPECT_EQ(storico::decimaleCsv(0.0), "0,0");
    EXPECT_EQ(storico::decimaleCsv(66.66), "66,7");
    EXPECT_EQ(storico::decimaleCsv(-2.25), "-2,3");
}

TEST_F(StoricoTest, CsvHoldsAPlayersGamesWithAHeaderAndProperQuoting) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita a = partita("=Rossi, \"Anna\"", "2026-03-15 10:12:05", 12, 3, {}, 2);
    a.secondi = 899.6;
    PartitaFinita b = partita("=rossi, \"anna\" ", "2026-03-01 09:05:00", 4, 0, {}, 1);
    b.durataMinuti = 5;
    b.livello = 1;
    b.secondi = 120.4;
    ASSERT_TRUE(s.registra(a).ok);
    ASSERT_TRUE(s.registra(b).ok);
    ASSERT_TRUE(s.registra(partita("Altro", "2026-03-01 09:05:00", 1, 1)).ok);
    // Both names reduce to the same key, so both games appear. Rows follow the game's date, not
    // the order of recording. The file starts with a UTF-8 byte order mark and uses CRLF. Seconds
    // are rounded: 899.6 becomes 900. The share is 12 of 15, giving "80,0".
    EXPECT_EQ(s.csv(testo::chiave(a.nome)),
              "\xEF\xBB\xBF"
              "Data;Ora;Giocatore;Esatte;Sbagliate;Totale;Durata (minuti);Livello;"
              "Tempo di gioco (secondi);Esatte (%)\r\n"
              "2026-03-01;09:05;\"'=rossi, \"\"anna\"\" \";4;0;4;5;1;120;\"100,0\"\r\n"
              "2026-03-15;10:12;\"'=Rossi, \"\"Anna\"\"\";12;3;15;15;3;900;\"80,0\"\r\n");
}

} // namespace
