// The file name the export suggests, made from a name a child typed.
#include "storico_test.h"

namespace {

using namespace storico_test;

TEST(Regole, AFileNameMadeFromANameIsSafeAndKeepsItsExtension) {
    const std::string longName(300, 'a');
    const std::string hundredCharacters(96, 'a');
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"partite di Anna", "partite di Anna.csv"},
        {"partite di Niccol\u00F2", "partite di Niccol\u00F2.csv"},
        {"partite di a/b\\c", "partite di a-b-c.csv"},
        {"partite di ../../etc/passwd", "partite di ..-..-etc-passwd.csv"},
        {"../x", "x.csv"},
        {".nascosto", "nascosto.csv"},
        {"-rf", "rf.csv"},
        {" - .Anna", "Anna.csv"},
        {"Anna\nBea\tCarlo\x7F\x01", "AnnaBeaCarlo.csv"},
        {"Anna\xC2\x85", "Anna.csv"},                         // NEL, a C1 control
        {"abc\u202Evsc.exe", "abcvsc.exe.csv"},               // right-to-left override
        {"a\u2066b\u2069c\u200Fd\u200Be\uFEFF", "abcde.csv"}, // isolates, marks, invisibles
        {"Anna   \u00A0 Bea", "Anna Bea.csv"},
        {"Anna. ", "Anna.csv"},
        {"a:b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h.csv"},
        {"\xFF\xFE"
         "Anna",
         "Anna.csv"}, // bytes that are no UTF-8
        {"", "partite.csv"},
        {"...", "partite.csv"},
        {"\u202E", "partite.csv"},
        {longName, hundredCharacters + ".csv"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::nomeFileSicuro(row.in, ".csv"), row.out) << row.in;
    // Cut on whole characters: 96 of them, however many bytes each takes.
    std::string accents;
    for (int i = 0; i < 120; ++i)
        accents += "\u00F2";
    const std::string cut = storico::nomeFileSicuro(accents, ".csv");
    EXPECT_EQ(cut.size(), 96u * 2 + 4);
    EXPECT_TRUE(testo::isValid(cut));
}

} // namespace
