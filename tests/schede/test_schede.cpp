// The sheets as text: made from level (or step of the path), length and code alone, every
// exercise one the game could give at that level or one the step accepts, all different, and
// a key whose values are the engine's.
#include "percorso/tappe.h"
#include "schede/regole.h"
#include "schede/scheda.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using generator::Livello;

// The levels every level test loops over, in the order Primo, Secondo, Terzo; the loops below
// cover only the levels listed here.
constexpr Livello kLivelli[] = {Livello::Primo, Livello::Secondo, Livello::Terzo};

// Keeps only the printed texts of a sheet's exercises, in order, dropping their workings, so that
// whole sheets can be compared with EXPECT_EQ or stored in a std::set as plain string vectors.
std::vector<std::string> testiDi(const schede::Scheda& scheda) {
    std::vector<std::string> testi;
    for (const schede::Esercizio& e : scheda.esercizi)
        testi.push_back(e.testo);
    return testi;
}

// Turns the level's name into a std::string so that the traces below can join it to other text
// with +.
std::string nome(Livello livello) {
    return schede::nomeDelLivello(livello);
}

// Builds each level, length and code twice and requires identical texts and workings, so a sheet
// must depend on these three choices alone and carry nothing over from an earlier call; a level's
// sheet also has no step.
TEST(Scheda, TheSameChoicesGiveTheSameSheet) {
    for (const Livello livello : kLivelli)
        for (const int quantita : schede::kQuantita)
            for (const int codice : {1, 2, 777, 1234, 9999}) {
                SCOPED_TRACE(nome(livello) + " " + std::to_string(quantita) + " " +
                             std::to_string(codice));
                const schede::Scheda a = schede::faiScheda(livello, quantita, codice);
                const schede::Scheda b = schede::faiScheda(livello, quantita, codice);
                EXPECT_EQ(a.livello, livello);
                EXPECT_EQ(a.tappa, std::nullopt);
                EXPECT_EQ(a.codice, codice);
                EXPECT_EQ(testiDi(a), testiDi(b));
                // The workings are compared one exercise at a time because testiDi drops them.
                for (std::size_t i = 0; i < a.esercizi.size(); ++i)
                    EXPECT_EQ(a.esercizi[i].passaggi, b.esercizi[i].passaggi);
            }
}

// A code written on a sheet must give that sheet again after any update of the program, on
// any machine: these are the sheets as they were first made.
TEST(Scheda, CodesKeepTheirSheetsForEver) {
    // One pinned sheet: its level, its code and the first texts it gave, compared as a prefix of a
    // 10-exercise sheet.
    struct Riga {
        Livello livello;
        int codice;
        std::vector<std::string> primi;
    };
    const Riga righe[] = {
        {Livello::Terzo,
         1234,
         {"2+6+1+5+(9+5)+(6-3)", "5+6x2+2+(8+1)+(4-4)", "5+3+2x2+(4+7)+(4-2)",
          "4x{[2+3x3+(3+5)+(5-2)]+5}"}},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(nome(r.livello) + " " + std::to_string(r.codice));
        const std::vector<std::string> testi = testiDi(schede::faiScheda(r.livello, 10, r.codice));
        // Guards the slice below, since testi.begin() plus the number of pinned texts must not
        // pass the end of testi.
        ASSERT_GE(testi.size(), r.primi.size());
        EXPECT_EQ(std::vector<std::string>(testi.begin(), testi.begin() + r.primi.size()), r.primi);
    }
}

// Makes 3 levels times 300 codes, that is 900 sheets of 10. The set holds 900 vectors only if no
// two sheets are alike, across codes and across levels alike.
TEST(Scheda, AnotherCodeOrLevelGivesAnotherSheet) {
    std::set<std::vector<std::string>> viste;
    int fatte = 0;
    for (const Livello livello : kLivelli)
        for (int codice = 1; codice <= 300; ++codice) {
            viste.insert(testiDi(schede::faiScheda(livello, 10, codice)));
            ++fatte;
        }
    EXPECT_EQ(viste.size(), static_cast<std::size_t>(fatte));
    // The two ends of the code range also differ at length 20, outside the 10-exercise sheets
    // above.
    EXPECT_NE(testiDi(schede::faiScheda(Livello::Terzo, 20, 9999)),
              testiDi(schede::faiScheda(Livello::Terzo, 20, 1)));
}

// For code 42 the 10 exercises equal the first 10 of the 30, so each length takes its exercises
// from the start of one sequence.
TEST(Scheda, AShorterSheetIsTheStartOfALongerOne) {
    for (const Livello livello : kLivelli) {
        const std::vector<std::string> trenta = testiDi(schede::faiScheda(livello, 30, 42));
        const std::vector<std::string> dieci = testiDi(schede::faiScheda(livello, 10, 42));
        EXPECT_EQ(dieci, std::vector<std::string>(trenta.begin(), trenta.begin() + 10));
    }
}

// Over many codes of every level and length: the count asked for, all different, each
// exercise allowed by the level, and the key's last value the engine's value.
TEST(Scheda, EveryExerciseFitsItsLevelAndItsKeyEndsOnTheEnginesValue) {
    // Codes run from primo to ultimo inclusive; for example {Secondo, 20, 5000, 5100} builds 101
    // sheets of 20.
    struct Riga {
        Livello livello;
        int quantita;
        int primo;
        int ultimo;
    };
    const Riga righe[] = {
        {Livello::Primo, 30, 1, 400},       {Livello::Secondo, 30, 1, 400},
        {Livello::Terzo, 30, 1, 400},       {Livello::Primo, 10, 9900, 9999},
        {Livello::Secondo, 20, 5000, 5100}, {Livello::Terzo, 20, 9950, 9999},
    };
    for (const Riga& r : righe)
        for (int codice = r.primo; codice <= r.ultimo; ++codice) {
            SCOPED_TRACE(nome(r.livello) + " codice " + std::to_string(codice));
            const schede::Scheda scheda = schede::faiScheda(r.livello, r.quantita, codice);
            ASSERT_EQ(scheda.esercizi.size(), static_cast<std::size_t>(r.quantita));
            const std::vector<std::string> testi = testiDi(scheda);
            // A set drops equal strings, so its size matches the vector's only when every exercise
            // on the sheet is different.
            ASSERT_EQ(std::set<std::string>(testi.begin(), testi.end()).size(), testi.size())
                << "two exercises alike";
            for (const schede::Esercizio& e : scheda.esercizi) {
                // ASSERT rather than EXPECT stops at the first exercise that breaks the rule,
                // instead of reporting the same fault for every later code.
                ASSERT_TRUE(regole::delLivello(r.livello, e.testo)) << e.testo;
                // A working has at least the exercise and its value. That makes front and back
                // distinct steps to check: the text as printed, then the engine's value of it.
                ASSERT_GE(e.passaggi.size(), 2u) << e.testo;
                EXPECT_EQ(e.passaggi.front(), e.testo);
                ASSERT_EQ(e.passaggi.back(), regole::valoreDi(e.testo)) << e.testo;
            }
        }
}

TEST(Scheda, EachLevelGivesItsOwnBrackets) {
    // Over a few sheets each level shows every shape it has, and no other.
    for (const Livello livello : kLivelli) {
        // Gathers the bracket patterns of 20 sheets of 30 exercises, that is 600 exercises for
        // each level.
        std::set<std::string> forme;
        for (int codice = 1; codice <= 20; ++codice)
            for (const schede::Esercizio& e : schede::faiScheda(livello, 30, codice).esercizi)
                forme.insert(regole::parentesiDi(e.testo));
        // Set equality checks both ways: each expected shape occurs at least once and no other
        // shape occurs. Terzo takes the last branch.
        const std::set<std::string> attese =
            livello == Livello::Primo     ? std::set<std::string>{"()()"}
            : livello == Livello::Secondo ? std::set<std::string>{"()()", "[()()]"}
                                          : std::set<std::string>{"()()", "[()()]", "{[()()]}"};
        EXPECT_EQ(forme, attese) << nome(livello);
    }
}

// ---- Sheets of a step of the path ------------------------------------------------------------

// Over many codes of every step: the count asked for, all different, each exercise one the
// step accepts, the list the path gives for that code, and the key the engine's working.
TEST(SchedaDellaTappa, EveryExerciseIsOfItsStepAndItsKeyIsTheEnginesWorking) {
    struct Riga {
        const char* nome;
        int tappa;
        int quantita;
        int primo;
        int ultimo;
    };
    const Riga righe[] = {
        {"prima le moltiplicazioni", 1, 30, 1, 40},
        {"più e meno in fila", 2, 30, 1, 40},
        {"per e diviso in fila", 3, 20, 1200, 1240},
        {"tutti e quattro", 4, 10, 9960, 9999},
        {"tonde", 5, 30, 500, 520},
        {"tonde e quadre", 6, 20, 1, 20},
        {"tonde, quadre e graffe", 7, 30, 9990, 9999},
    };
    for (const Riga& r : righe)
        for (int codice = r.primo; codice <= r.ultimo; ++codice) {
            SCOPED_TRACE(std::string(r.nome) + " codice " + std::to_string(codice));
            const schede::Scheda scheda = schede::faiSchedaDellaTappa(r.tappa, r.quantita, codice);
            EXPECT_EQ(scheda.tappa, r.tappa);
            EXPECT_EQ(scheda.codice, codice);
            ASSERT_EQ(scheda.esercizi.size(), static_cast<std::size_t>(r.quantita));
            const std::vector<std::string> testi = testiDi(scheda);
            // The sheet's texts must be the path's own list for the same step, code and length,
            // not just exercises that the step accepts.
            EXPECT_EQ(testi, percorso::esercizi(r.tappa, codice, r.quantita));
            ASSERT_EQ(std::set<std::string>(testi.begin(), testi.end()).size(), testi.size())
                << "two exercises alike";
            for (const schede::Esercizio& e : scheda.esercizi) {
                ASSERT_TRUE(percorso::dellaTappa(r.tappa, e.testo)) << e.testo;
                // The key is the engine's working itself, step for step, not only a working that
                // ends on the right value.
                EXPECT_EQ(e.passaggi, engine::passaggi(e.testo));
                ASSERT_GE(e.passaggi.size(), 2u) << e.testo;
                EXPECT_EQ(e.passaggi.front(), e.testo);
                ASSERT_EQ(e.passaggi.back(), regole::valoreDi(e.testo)) << e.testo;
            }
        }
}

TEST(SchedaDellaTappa, TheSameCodeGivesTheSameSheetAndAShorterOneIsItsStart) {
    // Runs over every step from 1 to percorso::kNumeroTappe, code 1234 each time: the same step
    // and code give the same texts and workings, and the 10-exercise sheet equals the first 10 of
    // the 30.
    for (int tappa = 1; tappa <= percorso::kNumeroTappe; ++tappa) {
        SCOPED_TRACE("tappa " + std::to_string(tappa));
        const schede::Scheda a = schede::faiSchedaDellaTappa(tappa, 30, 1234);
        const schede::Scheda b = schede::faiSchedaDellaTappa(tappa, 30, 1234);
        EXPECT_EQ(testiDi(a), testiDi(b));
        for (std::size_t i = 0; i < a.esercizi.size(); ++i)
            EXPECT_EQ(a.esercizi[i].passaggi, b.esercizi[i].passaggi);
        const std::vector<std::string> trenta = testiDi(a);
        ASSERT_EQ(trenta.size(), 30u);
        const std::vector<std::string> dieci =
            testiDi(schede::faiSchedaDellaTappa(tappa, 10, 1234));
        EXPECT_EQ(dieci, std::vector<std::string>(trenta.begin(), trenta.begin() + 10));
    }
}

// Every step with codes 1 to 60, sheets of 10: the set's size matches the count only if no two of
// these sheets are alike.
TEST(SchedaDellaTappa, AnotherCodeOrStepGivesAnotherSheet) {
    std::set<std::vector<std::string>> viste;
    int fatte = 0;
    for (int tappa = 1; tappa <= percorso::kNumeroTappe; ++tappa)
        for (int codice = 1; codice <= 60; ++codice) {
            viste.insert(testiDi(schede::faiSchedaDellaTappa(tappa, 10, codice)));
            ++fatte;
        }
    EXPECT_EQ(viste.size(), static_cast<std::size_t>(fatte));
    // Nor is a step's sheet the level's sheet of the same code.
    EXPECT_NE(testiDi(schede::faiSchedaDellaTappa(7, 20, 1234)),
              testiDi(schede::faiScheda(Livello::Terzo, 20, 1234)));
}

// A code written on a step's sheet gives that sheet again after any update of the program.
TEST(SchedaDellaTappa, CodesKeepTheirSheetsForEver) {
    // Pinned opening texts of steps' sheets, compared as a prefix in the same way as the level
    // test above.
    struct Riga {
        int tappa;
        int codice;
        std::vector<std::string> primi;
    };
    const Riga righe[] = {
        {3, 1234, {"8x3:6x4", "6x3:6x6", "8:4x6x5", "8x8:2x8"}},
        {7, 42, {"3+{[8-3+4x(10+2)+(8-5)]+4}", "2+{[7-2+5x(3+6)+(7-5)]+3}"}},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE("tappa " + std::to_string(r.tappa) + " codice " + std::to_string(r.codice));
        const std::vector<std::string> testi =
            testiDi(schede::faiSchedaDellaTappa(r.tappa, 10, r.codice));
        ASSERT_GE(testi.size(), r.primi.size());
        EXPECT_EQ(std::vector<std::string>(testi.begin(), testi.begin() + r.primi.size()), r.primi);
    }
}

TEST(SchedaDellaTappa, NoStepGivesNoExercises) {
    // Step numbers outside the path, negative, zero or too large, give an empty sheet and an empty
    // title rather than an error.
    for (const int tappa : {-1, 0, 8, 100}) {
        const schede::Scheda scheda = schede::faiSchedaDellaTappa(tappa, 20, 5);
        EXPECT_TRUE(scheda.esercizi.empty()) << tappa;
        EXPECT_EQ(schede::titoloDellaTappa(tappa), "") << tappa;
    }
}

// The heading names the step in place of the level; the rest of the sheet's lines are as on a
// level's sheet.
TEST(Testo, TheHeadingOfAStepsSheetNamesTheStep) {
    // Each step with the heading expected in place of the level's line. The other lines must match
    // those of a level's sheet.
    struct Riga {
        int tappa;
        const char* riga;
    };
    const Riga righe[] = {
        {1, "Tappa 1: Prima le moltiplicazioni"}, {2, "Tappa 2: Più e meno in fila"},
        {3, "Tappa 3: Per e diviso in fila"},     {4, "Tappa 4: Tutti e quattro insieme"},
        {5, "Tappa 5: Le parentesi tonde"},       {6, "Tappa 6: Tonde e quadre"},
        {7, "Tappa 7: Tonde, quadre e graffe"},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(r.riga);
        EXPECT_EQ(schede::titoloDellaTappa(r.tappa), r.riga);
        const schede::Scheda scheda = schede::faiSchedaDellaTappa(r.tappa, 10, 321);
        const schede::Testo t = schede::testoDi(scheda);
        EXPECT_EQ(t.livello, r.riga);
        EXPECT_EQ(t.titolo, "Espressioni");
        EXPECT_EQ(t.scheda, "Scheda 321");
        EXPECT_EQ(t.titoloSoluzioni, "Soluzioni");
        ASSERT_EQ(t.esercizi.size(), 10u);
        ASSERT_EQ(t.soluzioni.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            // Exercises are numbered from 1 on the sheet, so entry i is printed as i+1.
            const int k = static_cast<int>(i) + 1;
            EXPECT_EQ(t.esercizi[i], schede::rigaEsercizio(k, scheda.esercizi[i]));
            EXPECT_EQ(t.soluzioni[i], schede::rigaSoluzione(k, scheda.esercizi[i]));
        }
    }
}

TEST(Testo, LinesOfTheSheetAndOfItsKey) {
    const schede::Scheda scheda = schede::faiScheda(Livello::Secondo, 20, 58);
    // The texts of a Secondo sheet of 20 with code 58, checked line by line against the sheet they
    // came from.
    const schede::Testo t = schede::testoDi(scheda);
    EXPECT_EQ(t.campi, (std::array<std::string, 3>{"Nome", "Classe", "Data"}));
    EXPECT_EQ(t.titolo, "Espressioni");
    EXPECT_EQ(t.livello, "Livello: Secondo (parentesi tonde e quadre)");
    EXPECT_EQ(t.scheda, "Scheda 58");
    EXPECT_EQ(t.titoloSoluzioni, "Soluzioni");
    ASSERT_EQ(t.esercizi.size(), 20u);
    ASSERT_EQ(t.soluzioni.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        // The printed number prefix, for example "3. " for the third exercise.
        const std::string k = std::to_string(i + 1) + ". ";
        EXPECT_EQ(t.esercizi[i], k + scheda.esercizi[i].testo);
        // rfind(x, 0) == 0 holds only when the key line starts with x: the number, the exercise,
        // then " = ".
        EXPECT_EQ(t.soluzioni[i].rfind(k + scheda.esercizi[i].testo + " = ", 0), 0u)
            << t.soluzioni[i];
        // The text after the last " = " is the last step of the working. In the worked example
        // below, "... = 8+30 = 38" gives "38".
        EXPECT_EQ(t.soluzioni[i].substr(t.soluzioni[i].rfind(" = ") + 3),
                  scheda.esercizi[i].passaggi.back());
    }
    EXPECT_EQ(schede::testoDi(schede::faiScheda(Livello::Primo, 10, 9999)).livello,
              "Livello: Primo (solo parentesi tonde, numeri piccoli)");
    EXPECT_EQ(schede::testoDi(schede::faiScheda(Livello::Terzo, 10, 1)).livello,
              "Livello: Terzo (parentesi tonde, quadre e graffe)");
}

TEST(Testo, TheKeyJoinsTheWorkingWithEquals) {
    const std::string esercizio = "8+[4+3x4+(2+9)+(5-2)]";
    // Builds the exercise from its text and the engine's own working, as the sheets do, so that
    // only the line formatting is under test.
    const schede::Esercizio e{esercizio, engine::passaggi(esercizio)};
    EXPECT_EQ(schede::rigaEsercizio(3, e), "3. 8+[4+3x4+(2+9)+(5-2)]");
    // The engine's working, one step a line: the round brackets, then the product, then the
    // square brackets.
    EXPECT_EQ(schede::rigaSoluzione(3, e), "3. 8+[4+3x4+(2+9)+(5-2)] = 8+[4+3x4+11+3] = "
                                           "8+[4+12+11+3] = 8+30 = 38");
}

TEST(Valori, LengthsAndCodesAsTheCommandLineWritesThem) {
    // Each length in kQuantita is accepted and parsed back from its decimal text.
    for (const int n : schede::kQuantita) {
        EXPECT_TRUE(schede::quantitaAmmessa(n));
        EXPECT_EQ(schede::quantitaDaTesto(std::to_string(n)), n);
    }
    // Lengths must be written exactly: leading zeros, signs, spaces, words, exponents and numbers
    // too large for an int are all refused.
    for (const char* sbagliata :
         {"", "15", "0", "010", "+10", "-10", " 10", "10 ", "dieci", "1e1", "99999999999999999999"})
        EXPECT_EQ(schede::quantitaDaTesto(sbagliata), std::nullopt) << sbagliata;

    EXPECT_EQ(schede::codiceDaTesto("1"), 1);
    EXPECT_EQ(schede::codiceDaTesto("9999"), 9999);
    // Codes, unlike lengths, accept leading zeros: "0042" reads as 42.
    EXPECT_EQ(schede::codiceDaTesto("0042"), 42);
    for (const char* sbagliato :
         {"", "0", "10000", "-1", "+5", " 5", "5 ", "cinque", "12.0", "99999999999999999999"})
        EXPECT_EQ(schede::codiceDaTesto(sbagliato), std::nullopt) << sbagliato;
    // Codes run from 1 to 9999. The bounds just outside, 0 and 10000, are refused.
    EXPECT_FALSE(schede::codiceAmmesso(0));
    EXPECT_FALSE(schede::codiceAmmesso(10000));

    // Random codes stay in the range and are not all the same.
    std::set<int> codici;
    // Fifty draws must all fall in the code range and must not all be one value.
    for (int i = 0; i < 50; ++i) {
        const int c = schede::codiceACaso();
        EXPECT_TRUE(schede::codiceAmmesso(c)) << c;
        codici.insert(c);
    }
    EXPECT_GT(codici.size(), 1u);
}

// A step is written as --livello writes a level: one digit, 1 to 7.
TEST(Valori, StepsAsTheCommandLineWritesThem) {
    // Each text with the step it should give, or none. Only one digit from 1 to 7 is accepted, so
    // "03", "12" and "3.0" are refused.
    struct Riga {
        const char* testo;
        std::optional<int> tappa;
    };
    const Riga righe[] = {
        {"1", 1},
        {"3", 3},
        {"7", 7},
        {"0", std::nullopt},
        {"8", std::nullopt},
        {"9", std::nullopt},
        {"03", std::nullopt},
        {"+3", std::nullopt},
        {"-3", std::nullopt},
        {" 3", std::nullopt},
        {"3.0", std::nullopt},
        {"x", std::nullopt},
        {"tre", std::nullopt},
        {"", std::nullopt},
        {"12", std::nullopt},
    };
    for (const Riga& r : righe)
        EXPECT_EQ(schede::tappaDaTesto(r.testo), r.tappa) << "«" << r.testo << "»";
}

TEST(Valori, ReasonsOfAFileThatCannotBeWritten) {
    // EACCES and EPERM share one Italian reason. Any errno without its own text falls back to
    // "errore di sistema" followed by the number, as 12345 shows.
    EXPECT_EQ(schede::motivoDiSistema(EACCES), "permesso negato");
    EXPECT_EQ(schede::motivoDiSistema(EPERM), "permesso negato");
    EXPECT_EQ(schede::motivoDiSistema(ENOENT), "la cartella non esiste");
    EXPECT_EQ(schede::motivoDiSistema(ENOTDIR), "una parte del percorso non è una cartella");
    EXPECT_EQ(schede::motivoDiSistema(ENOSPC), "il disco è pieno");
    EXPECT_EQ(schede::motivoDiSistema(EROFS), "il disco è in sola lettura");
    EXPECT_EQ(schede::motivoDiSistema(EISDIR), "è una cartella");
    EXPECT_EQ(schede::motivoDiSistema(12345), "errore di sistema 12345");
}

} // namespace
