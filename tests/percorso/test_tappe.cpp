// The seven steps and their exercises: each step's exercises hold its signs, brackets and
// number of operations, work out in whole numbers >= 0, and are got wrong by the step's
// mistake; worksheets come from the step and the code alone; an operation slipped on is held
// where it fits.
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "engine/forma.h"
#include "percorso/tappe.h"
#include "support/scriptedrandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::Sbaglio;

// The steps as the path's table writes them, written down again here.
struct Regole {
    int tappa;
    Sbaglio regola;
    std::string_view segni; // the signs allowed
    int minimo;             // operations; 0 for no bound
    int massimo;
    std::string_view almenoUno;   // signs of which one must stand
    std::string_view almenoAltro; // another such set; "" none
    std::string_view parentesi;   // the bracket shapes allowed
    char serve;                   // a bracket that must stand; 0 none
    int numeroMassimo;            // the largest number shown
};

const Regole kRegole[] = {
    {1, Sbaglio::PiuPrimaDelPer, "+-x", 2, 3, "x", "+-", "", 0, 30},
    {2, Sbaglio::PiuPrimaDelMeno, "+-", 2, 4, "-", "", "", 0, 30},
    {3, Sbaglio::PerPrimaDelDiviso, "x:", 2, 3, ":", "", "", 0, 30},
    {4, Sbaglio::SinistraADestra, "+-x:", 3, 5, "x:", "+-", "", 0, 30},
    {5, Sbaglio::SenzaParentesi, "+-x:", 3, 6, "", "", "()", '(', 30},
    {6, Sbaglio::SenzaParentesi, "+-x:", 0, 0, "", "", "()[]", '[', 31},
    {7, Sbaglio::SenzaParentesi, "+-x:", 0, 0, "", "", "()[]{}", '{', 31},
};

void PrintTo(const Regole& r, std::ostream* os) {
    *os << "tappa " << r.tappa;
}

std::string nomeTappa(const ::testing::TestParamInfo<Regole>& info) {
    return "Tappa" + std::to_string(info.param.tappa);
}

int segniDi(std::string_view testo) {
    return static_cast<int>(std::count_if(testo.begin(), testo.end(), engine::segno));
}

// True when every number of every line of the working is whole and not below zero: no
// decimal point, and every "-" stands between two operands.
bool lavoroNaturale(std::string_view esercizio) {
    for (const std::string& riga : engine::passaggi(esercizio)) {
        if (riga.find('.') != std::string::npos)
            return false;
        for (std::size_t i = 0; i < riga.size(); ++i)
            if (riga[i] == '-' &&
                (i == 0 || !(engine::cifra(riga[i - 1]) || engine::chiude(riga[i - 1]))))
                return false;
    }
    return true;
}

// Checks `testo` against the step's rules, each apart, so that a failure names the rule.
void controlla(const Regole& r, const std::string& testo) {
    SCOPED_TRACE(testo);
    ASSERT_FALSE(testo.empty());
    for (const char c : testo) {
        const bool lecito = engine::cifra(c) || r.segni.find(c) != std::string_view::npos ||
                            r.parentesi.find(c) != std::string_view::npos;
        ASSERT_TRUE(lecito) << "'" << c << "' is not of the step";
    }
    const int segni = segniDi(testo);
    if (r.minimo > 0) {
        EXPECT_GE(segni, r.minimo);
        EXPECT_LE(segni, r.massimo);
    }
    for (const std::string_view almeno : {r.almenoUno, r.almenoAltro})
        if (!almeno.empty()) {
            EXPECT_NE(testo.find_first_of(almeno), std::string::npos) << "none of " << almeno;
        }
    if (r.serve) {
        EXPECT_NE(testo.find(r.serve), std::string::npos);
    }
    const std::vector<engine::PezzoMostrato> pezzi = engine::pezziMostrati(testo);
    for (std::size_t i = 0; i < pezzi.size(); ++i) {
        if (pezzi[i].tipo != engine::PezzoMostrato::Tipo::Numero)
            continue;
        const int n = std::stoi(std::string(pezzi[i].testo));
        EXPECT_GE(n, 1);
        EXPECT_LE(n, r.numeroMassimo);
        // The path's own exercises show a number above the game's largest only as a dividend.
        if (r.tappa <= 5 && n > generator::kNumeroMassimo) {
            EXPECT_TRUE(i + 1 < pezzi.size() && pezzi[i + 1].testo == ":") << n;
        }
    }
    EXPECT_TRUE(lavoroNaturale(testo));
    const auto calcoli = engine::calcoliGiusti(testo);
    ASSERT_TRUE(calcoli);
    EXPECT_EQ(static_cast<int>(calcoli->size()), segni);
    EXPECT_TRUE(std::all_of(calcoli->begin(), calcoli->end(),
                            [](const engine::Calcolo& c) { return c.naturale; }));
    EXPECT_TRUE(engine::distingue(r.regola, testo));
    EXPECT_TRUE(percorso::dellaTappa(r.tappa, testo));
}

class Tappa : public ::testing::TestWithParam<Regole> {};

TEST_P(Tappa, IsTheTableOfThePath) {
    const Regole& r = GetParam();
    const std::optional<percorso::Tappa> t = percorso::tappa(r.tappa);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->numero, r.tappa);
    EXPECT_EQ(t->regola, r.regola);
    EXPECT_FALSE(t->nome.empty());
    EXPECT_FALSE(t->insegna.empty());
    controlla(r, std::string(t->esempio));
}

// Over 200 worksheets of 10: every exercise keeps every rule of its step, and the step's
// lengths are all met, not only one.
TEST_P(Tappa, EveryExerciseKeepsTheRulesOfItsStep) {
    const Regole& r = GetParam();
    std::set<int> lunghezze;
    for (int codice = 1; codice <= 200; ++codice)
        for (const std::string& testo : percorso::esercizi(r.tappa, codice, 10)) {
            controlla(r, testo);
            lunghezze.insert(segniDi(testo));
        }
    if (r.minimo > 0) {
        EXPECT_EQ(lunghezze.size(), static_cast<std::size_t>(r.massimo - r.minimo + 1));
    }
}

// A source whose every draw is the least (every sign a "+", the game's flat template) never
// gives an exercise of a step: the draw ends with the step's example after its bound.
TEST_P(Tappa, AStuckSourceGetsTheExample) {
    const Regole& r = GetParam();
    support::ScriptedRandom fermo({support::kLeast}, support::ScriptedRandom::PastTheEnd::Repeat);
    const percorso::Estratto e = percorso::esercizioContato(r.tappa, fermo);
    EXPECT_EQ(e.scartati, percorso::kCandidatiMassimi);
    EXPECT_EQ(e.testo, percorso::tappa(r.tappa)->esempio);
}

INSTANTIATE_TEST_SUITE_P(Percorso, Tappa, ::testing::ValuesIn(kRegole), nomeTappa);

TEST(Tappe, OutsideOneToSevenThereIsNoStep) {
    generator::UniformRandom random(1);
    for (const int k : {-1, 0, 8, 100}) {
        EXPECT_FALSE(percorso::tappa(k)) << k;
        EXPECT_EQ(percorso::esercizio(k, random), "") << k;
        EXPECT_TRUE(percorso::esercizi(k, 1, 10).empty()) << k;
        EXPECT_FALSE(percorso::dellaTappa(k, "3+4x2")) << k;
        EXPECT_FALSE(percorso::fattoAdatto(k, "7x8")) << k;
    }
}

// Step 7 keeps only the game's exercises with a curly pair, one in five of Terzo's, and of
// those only the ones whose brackets change the value: it throws away several a draw.
TEST(Tappe, TheCountOfThrownAwayCandidatesIsKept) {
    generator::UniformRandom random(99);
    long long scartati = 0;
    for (int i = 0; i < 200; ++i)
        scartati += percorso::esercizioContato(7, random).scartati;
    EXPECT_GT(scartati, 4 * 200);
}

// ---------------------------------------------------------------- the check of a step

struct Verifica {
    const char* nome;
    int tappa;
    const char* testo;
    bool accettato;
};

void PrintTo(const Verifica& v, std::ostream* os) {
    *os << v.tappa << " " << v.testo;
}

class DellaTappa : public ::testing::TestWithParam<Verifica> {};

TEST_P(DellaTappa, AcceptsOnlyTheStepsExercises) {
    EXPECT_EQ(percorso::dellaTappa(GetParam().tappa, GetParam().testo), GetParam().accettato);
}

INSTANTIATE_TEST_SUITE_P(
    Righe, DellaTappa,
    ::testing::Values(
        Verifica{"ProductAfterASum", 1, "2+3x4", true}, Verifica{"NoProduct", 1, "3+4+2", false},
        Verifica{"NoSum", 1, "3x4x2", false}, Verifica{"ADivisionInStepOne", 1, "3+8:2", false},
        Verifica{"FourOperationsInStepOne", 1, "1+2x3+4x5", false},
        Verifica{"BelowZero", 1, "3-4x2", false},
        Verifica{"TheMistakeGivesTheSame", 1, "3+4x1", false},
        Verifica{"SumAfterDifference", 2, "10-2+3", true},
        Verifica{"DifferenceLast", 2, "10+2-3", false},
        Verifica{"DifferenceBelowZero", 2, "2-5+4", false},
        Verifica{"ProductAfterQuotient", 3, "12:3x2", true},
        Verifica{"QuotientLast", 3, "2x12:3", false},
        Verifica{"QuotientNotWhole", 3, "7:2x2", false}, Verifica{"AllFour", 4, "8+6:2x3-1", true},
        Verifica{"TooShortForStepFour", 4, "8+6:2", false},
        Verifica{"RoundBrackets", 5, "(3+5)x2-4", true},
        Verifica{"SquareInStepFive", 5, "[3+5]x2-4", false},
        Verifica{"BracketsThatChangeNothing", 5, "(3x5)+2-4", false},
        Verifica{"RoundInsideSquare", 6, "2x[3+(4+1)x2]", true},
        Verifica{"NoSquare", 6, "2x(3+(4+1)x2)", false},
        Verifica{"CurlyInStepSix", 6, "2x{3+(4+1)x2}", false},
        Verifica{"AllThree", 7, "2x{[1+(2+3)x2]+4}", true},
        Verifica{"NoCurly", 7, "2x[1+(2+3)x2]+4", false}, Verifica{"Empty", 1, "", false},
        Verifica{"ABlank", 1, "3+4x2 ", false}, Verifica{"ANumbersOwnMinus", 1, "-3+4x2", false},
        Verifica{"AKeyboardSign", 1, "3+4*2", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- worksheets

TEST(Esercizi, TheSameStepAndCodeGiveTheSameList) {
    for (int k = 1; k <= percorso::kNumeroTappe; ++k)
        for (const int codice : {1, 42, 9999}) {
            SCOPED_TRACE(std::to_string(k) + " " + std::to_string(codice));
            const std::vector<std::string> a = percorso::esercizi(k, codice, 20);
            ASSERT_EQ(a.size(), 20U);
            EXPECT_EQ(percorso::esercizi(k, codice, 20), a);
            const std::vector<std::string> corta = percorso::esercizi(k, codice, 5);
            EXPECT_TRUE(std::equal(corta.begin(), corta.end(), a.begin()));
            EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size());
            EXPECT_NE(percorso::esercizi(k, codice + 1, 20), a);
        }
    EXPECT_TRUE(percorso::esercizi(1, 1, 0).empty());
    EXPECT_TRUE(percorso::esercizi(1, 1, -3).empty());
}

// A code written on a sheet gives that sheet again after any update, on any machine: these
// are the lists as they were first made.
TEST(Esercizi, CodesKeepTheirListsForEver) {
    struct Riga {
        int tappa;
        int codice;
        std::vector<std::string> primi;
    };
    const Riga righe[] = {
        {1, 1234, {"5x9-9", "6x2x10+4", "10+1x2+1", "7x4-4"}},
        {3, 1234, {"8x3:6x4", "6x3:6x6", "8:4x6x5", "8x8:2x8"}},
        {5, 1234, {"3:(6:2)+2+4", "10+2-5-(3-1)x2", "9-(18:6+2)-1", "(10x3)x(1+5)"}},
        {7,
         1234,
         {"5+{[5-2+4x(2+10)+(4-3)]+6}", "10x{[3+2x4+(4+10)+(5-1)]+11}", "8x{[5+1x2+(9+6)+(5-2)]+9}",
          "4x{[1+2x4+(10+5)+(7-5)]+5}"}},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(std::to_string(r.tappa) + " " + std::to_string(r.codice));
        EXPECT_EQ(percorso::esercizi(r.tappa, r.codice, static_cast<int>(r.primi.size())), r.primi);
    }
}

// ---------------------------------------------------------------- operations slipped on

struct Adatto {
    const char* nome;
    int tappa;
    const char* operazione;
    bool adatto;
};

void PrintTo(const Adatto& a, std::ostream* os) {
    *os << a.tappa << " " << a.operazione;
}

class FattoAdatto : public ::testing::TestWithParam<Adatto> {};

TEST_P(FattoAdatto, WhereTheStepHasItsSign) {
    EXPECT_EQ(percorso::fattoAdatto(GetParam().tappa, GetParam().operazione), GetParam().adatto);
}

INSTANTIATE_TEST_SUITE_P(
    Righe, FattoAdatto,
    ::testing::Values(
        Adatto{"ProductInStepOne", 1, "7x8", true}, Adatto{"ProductInStepTwo", 2, "7x8", false},
        Adatto{"QuotientInStepOne", 1, "12:4", false},
        Adatto{"QuotientInStepThree", 3, "12:4", true}, Adatto{"SumInStepThree", 3, "9+3", false},
        Adatto{"SumInStepSeven", 7, "9+3", true}, Adatto{"DifferenceBelowZero", 2, "9-12", false},
        Adatto{"ZeroLeft", 2, "5-5", true}, Adatto{"QuotientNotWhole", 4, "7:2", false},
        Adatto{"ByZero", 4, "5:0", false}, Adatto{"TimesZero", 4, "0x5", true},
        Adatto{"LeadingZero", 1, "07x8", false}, Adatto{"KeyboardSign", 1, "7*8", false},
        Adatto{"LargestNumber", 2, "100+1", true}, Adatto{"TooLarge", 2, "101+1", false},
        Adatto{"NoRightOperand", 1, "7x", false}, Adatto{"Nothing", 1, "", false},
        Adatto{"Decimal", 4, "1.5x2", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Each operation in each step: where it fits, the exercise holds it in its right working and
// keeps the step's rules; where it does not, a plain exercise of the step says so.
TEST(EsercizioConFatto, HoldsTheOperationWhereItFits) {
    generator::UniformRandom random(2026);
    for (const char* operazione : {"7x8", "12:4", "9+3", "9-3", "40+17", "100:10", "8-3"})
        for (const Regole& r : kRegole) {
            SCOPED_TRACE(std::string(operazione) + " in " + std::to_string(r.tappa));
            for (int i = 0; i < 5; ++i) {
                const percorso::EsercizioConFatto e =
                    percorso::esercizioConFatto(r.tappa, operazione, random);
                EXPECT_TRUE(percorso::dellaTappa(r.tappa, e.testo)) << e.testo;
                EXPECT_EQ(e.conFatto, percorso::fattoAdatto(r.tappa, operazione)) << e.testo;
                const auto calcoli = engine::calcoliGiusti(e.testo);
                ASSERT_TRUE(calcoli);
                const bool dentro =
                    std::any_of(calcoli->begin(), calcoli->end(), [&](const engine::Calcolo& c) {
                        return c.operazione == operazione;
                    });
                if (e.conFatto) {
                    EXPECT_TRUE(dentro) << e.testo;
                }
            }
        }
}

struct SenzaPosto {
    const char* nome;
    int tappa;
    const char* operazione;
};

void PrintTo(const SenzaPosto& s, std::ostream* os) {
    *os << s.tappa << " " << s.operazione;
}

class NessunPosto : public ::testing::TestWithParam<SenzaPosto> {};

// Operations whose sign the step has, but that no exercise of it can hold so that the step's
// mistake still shows: a plain exercise of the step, which says so.
TEST_P(NessunPosto, GivesAPlainExerciseOfTheStep) {
    generator::UniformRandom random(5);
    const SenzaPosto& s = GetParam();
    ASSERT_TRUE(percorso::fattoAdatto(s.tappa, s.operazione));
    const percorso::EsercizioConFatto e =
        percorso::esercizioConFatto(s.tappa, s.operazione, random);
    EXPECT_FALSE(e.conFatto) << e.testo;
    EXPECT_TRUE(percorso::dellaTappa(s.tappa, e.testo)) << e.testo;
}

INSTANTIATE_TEST_SUITE_P(Righe, NessunPosto,
                         // A chain of "x" and ":" that begins with 0 is 0 however it is worked; 6-6
                         // before a sum and a product leaves the sum the product's.
                         ::testing::Values(SenzaPosto{"ZeroStartsTheChain", 3, "0x5"},
                                           SenzaPosto{"NothingLeftBeforeTheProduct", 1, "6-6"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The slips the diagnosis names on the game's exercises are held by every step they fit.
TEST(EsercizioConFatto, HoldsTheSlipsTheDiagnosisNames) {
    generator::UniformRandom giochi(7);
    generator::UniformRandom random(8);
    int adatti = 0;
    int tenuti = 0;
    for (int i = 0; i < 150; ++i) {
        const std::string esercizio =
            generator::makeExercise(giochi, i, static_cast<generator::Livello>(i % 3 + 1)).Label2;
        const std::string giusto = engine::risolvi(engine::formaCalcolabile(esercizio));
        const engine::Diagnosi d =
            engine::diagnosi(esercizio, std::to_string(std::stoll(giusto) + 1 + i % 3));
        if (d.sbaglio != Sbaglio::Svista)
            continue;
        for (int k = 1; k <= percorso::kNumeroTappe; ++k) {
            if (!percorso::fattoAdatto(k, d.operazione))
                continue;
            ++adatti;
            const percorso::EsercizioConFatto e =
                percorso::esercizioConFatto(k, d.operazione, random);
            tenuti += e.conFatto ? 1 : 0;
        }
    }
    EXPECT_GT(adatti, 300);
    EXPECT_EQ(tenuti, adatti);
}

} // namespace
