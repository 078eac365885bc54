// `quorvani --scheda`, run as a teacher runs it from a terminal with no display: the PDF it
// writes (through the printing module beside the program), read back with poppler's tools,
// holds the sheet the code names at the level asked for (or the settings' level), or of the
// step of the path asked for, with its key when asked; a file it cannot write, or a missing
// module, ends with 1 and leaves nothing; a wrong value ends with 2 and the usage.
#include "percorso/tappe.h"
#include "schede/pdf.h"
#include "schede/regole.h"
#include "schede/scheda.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using generator::Livello;

const QString kProgramma = QStringLiteral(QUORVANI_PROGRAMMA);

class SchedaDaRiga : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cartella_.isValid());
        QDir(cartella_.path()).mkpath(QStringLiteral("config/quorvani"));
        QDir(cartella_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(cartella_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    }

    // The program with no display at all and a settings folder of its own.
    // Runs the program with `argomenti`, which write a sheet of code `codice`: it ends well
    // and says only the code.
    void scrive(const QStringList& argomenti, int codice) const {
        const pdf::Uscita esito = quorvani(argomenti);
        ASSERT_EQ(esito.uscita, 0) << esito.err.toStdString();
        EXPECT_EQ(esito.out, QStringLiteral("Scheda %1\n").arg(codice));
        EXPECT_EQ(esito.err, QString());
    }

    pdf::Uscita quorvani(const QStringList& argomenti,
                         const QString& programma = kProgramma) const {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* via : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ambiente.remove(QString::fromLatin1(via));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella_.filePath("config"));
        ambiente.insert(QStringLiteral("XDG_DATA_HOME"), cartella_.filePath("data"));
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), cartella_.filePath("runtime"));
        return pdf::esegui(programma, argomenti, ambiente);
    }

    void impostaLivello(int livello) const {
        QFile file(cartella_.filePath(QStringLiteral("config/quorvani/quorvani.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[General]\nlivello=%1\n").arg(livello).toUtf8());
    }

    QString file(const QString& nome) const { return cartella_.filePath(nome); }

    // The files in the test's folder but its own three.
    QStringList lasciati() const {
        QStringList nomi =
            QDir(cartella_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const char* suo : {"config", "data", "runtime"})
            nomi.removeAll(QString::fromLatin1(suo));
        return nomi;
    }

    QTemporaryDir cartella_;
};

// The key read back, when the sheet has one: a working for each exercise as printed, from the
// exercise to its value, and the one `attese` holds for it.
void controllaSoluzioni(const pdf::Letta& letta, int quantita, bool soluzioni,
                        const std::vector<std::vector<std::string>>& attese) {
    if (!soluzioni) {
        EXPECT_TRUE(letta.soluzioni.empty());
        return;
    }
    ASSERT_EQ(letta.soluzioni.size(), static_cast<std::size_t>(quantita));
    for (int k = 1; k <= quantita; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        EXPECT_EQ(letta.numeriSoluzioni[i], k);
        const std::vector<std::string> passi = pdf::passaggi(letta.soluzioni[i]);
        ASSERT_GE(passi.size(), 2u) << letta.soluzioni[i];
        EXPECT_EQ(passi.front(), letta.esercizi[i]);
        // The key's value is the engine's, computed here from the exercise as printed.
        EXPECT_EQ(passi.back(), regole::valoreDi(letta.esercizi[i])) << letta.soluzioni[i];
        EXPECT_EQ(passi, attese.at(i));
    }
}

// Checks the PDF at `percorso` against the sheet the library makes for the same choices.
void controlla(const QString& percorso, Livello livello, int quantita, int codice, bool soluzioni) {
    const QString testo = pdf::testo(percorso);
    SCOPED_TRACE(testo.toStdString());
    for (const char* parola : {"Nome", "Classe", "Data", "Espressioni"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(parola))) << parola;
    EXPECT_TRUE(testo.contains(
        QStringLiteral("Livello: %1").arg(QString::fromUtf8(schede::nomeDelLivello(livello)))));
    EXPECT_TRUE(testo.contains(QStringLiteral("Scheda %1\n").arg(codice)));
    EXPECT_EQ(testo.contains(QStringLiteral("Soluzioni")), soluzioni);

    const schede::Scheda attesa = schede::faiScheda(livello, quantita, codice);
    const pdf::Letta letta = pdf::leggi(testo);
    ASSERT_EQ(letta.esercizi.size(), static_cast<std::size_t>(quantita));
    for (int k = 1; k <= quantita; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        EXPECT_EQ(letta.numeri[i], k);
        EXPECT_TRUE(regole::delLivello(livello, letta.esercizi[i])) << letta.esercizi[i];
        EXPECT_EQ(letta.esercizi[i], attesa.esercizi[i].testo);
    }
    std::vector<std::vector<std::string>> attese;
    for (const auto& e : attesa.esercizi)
        attese.push_back(e.passaggi);
    controllaSoluzioni(letta, quantita, soluzioni, attese);
}

TEST_F(SchedaDaRiga, WritesTheSheetOfTheCodeAtEveryLevelAndLength) {
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed";
    struct Riga {
        int livello;
        int quantita;
        int codice;
        bool soluzioni;
    };
    const Riga righe[] = {
        {1, 10, 1, false},
        {2, 20, 5000, true},
        {3, 30, 9999, true},
        {3, 20, 1234, false},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(testing::Message() << "livello " << r.livello << ", " << r.quantita
                                        << " esercizi, codice " << r.codice);
        const QString percorso = file(QStringLiteral("scheda %1.pdf").arg(r.codice));
        QStringList argomenti{"--scheda",   percorso,
                              "--livello",  QString::number(r.livello),
                              "--esercizi", QString::number(r.quantita),
                              "--codice",   QString::number(r.codice)};
        if (r.soluzioni)
            argomenti << "--soluzioni";
        ASSERT_NO_FATAL_FAILURE(scrive(argomenti, r.codice));
        const QString info = pdf::info(percorso);
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
        for (const QString& font : pdf::fonts(percorso)) {
            EXPECT_TRUE(font.startsWith(QStringLiteral("Liberation"))) << font.toStdString();
            EXPECT_TRUE(font.contains(QStringLiteral(" yes ")))
                << "not embedded: " << font.toStdString();
        }
        controlla(percorso, static_cast<Livello>(r.livello), r.quantita, r.codice, r.soluzioni);
        QFile::remove(percorso);
    }
    EXPECT_EQ(lasciati(), QStringList());
}

// Checks the PDF at `percorso` against the sheet of step `tappa` for the same choices: the
// heading `titolo` in place of the level's line, each exercise one the step accepts.
void controllaTappa(const QString& percorso, int tappa, const char* titolo, int quantita,
                    int codice, bool soluzioni) {
    const QString testo = pdf::testo(percorso);
    SCOPED_TRACE(testo.toStdString());
    for (const char* parola : {"Nome", "Classe", "Data", "Espressioni"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(parola))) << parola;
    EXPECT_TRUE(testo.contains(QString::fromUtf8(titolo) + '\n')) << titolo;
    EXPECT_FALSE(testo.contains(QStringLiteral("Livello")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Scheda %1\n").arg(codice)));
    EXPECT_EQ(testo.contains(QStringLiteral("Soluzioni")), soluzioni);

    const std::vector<std::string> attesi = percorso::esercizi(tappa, codice, quantita);
    const pdf::Letta letta = pdf::leggi(testo);
    ASSERT_EQ(letta.esercizi.size(), static_cast<std::size_t>(quantita));
    EXPECT_EQ(letta.esercizi, attesi);
    for (int k = 1; k <= quantita; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        EXPECT_EQ(letta.numeri[i], k);
        EXPECT_TRUE(percorso::dellaTappa(tappa, letta.esercizi[i])) << letta.esercizi[i];
    }
    std::vector<std::vector<std::string>> attese;
    for (const std::string& e : letta.esercizi)
        attese.push_back(engine::passaggi(e));
    controllaSoluzioni(letta, quantita, soluzioni, attese);
}

TEST_F(SchedaDaRiga, WritesTheSheetOfAStepNamedInItsHeading) {
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed";
    struct Riga {
        int tappa;
        const char* titolo;
        int quantita;
        int codice;
        bool soluzioni;
    };
    const Riga righe[] = {
        {3, "Tappa 3: Per e diviso in fila", 20, 1234, true},
        {1, "Tappa 1: Prima le moltiplicazioni", 10, 1, false},
        {5, "Tappa 5: Le parentesi tonde", 20, 600, false},
        {7, "Tappa 7: Tonde, quadre e graffe", 30, 9999, true},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(testing::Message()
                     << r.titolo << ", " << r.quantita << " esercizi, codice " << r.codice);
        const QString percorso = file(QStringLiteral("tappa %1.pdf").arg(r.tappa));
        QStringList argomenti{"--scheda",   percorso,
                              "--tappa",    QString::number(r.tappa),
                              "--esercizi", QString::number(r.quantita),
                              "--codice",   QString::number(r.codice)};
        if (r.soluzioni)
            argomenti << "--soluzioni";
        ASSERT_NO_FATAL_FAILURE(scrive(argomenti, r.codice));
        controllaTappa(percorso, r.tappa, r.titolo, r.quantita, r.codice, r.soluzioni);
        QFile::remove(percorso);
    }
    EXPECT_EQ(lasciati(), QStringList());
}

// A step's sheet is the same for its code whatever the settings' level: the key printed
// later from the code on the sheet matches the children's copies.
TEST_F(SchedaDaRiga, TheSameStepAndCodeGiveTheSameSheetAtAnyLevelOfTheSettings) {
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList argomenti{"--tappa", "3", "--codice", "1234", "--soluzioni"};
    ASSERT_EQ(quorvani(QStringList{"--scheda", file("a.pdf")} + argomenti).uscita, 0);
    impostaLivello(1);
    ASSERT_EQ(quorvani(QStringList{"--scheda", file("b.pdf")} + argomenti).uscita, 0);
    const QString a = pdf::testo(file("a.pdf"));
    EXPECT_TRUE(a.contains(QStringLiteral("Tappa 3: Per e diviso in fila")));
    EXPECT_EQ(a, pdf::testo(file("b.pdf")));
    // The children's copy, without the key: the same exercises.
    ASSERT_EQ(quorvani({"--scheda", file("c.pdf"), "--tappa", "3", "--codice", "1234"}).uscita, 0);
    const std::vector<std::string> esercizi = pdf::leggi(a).esercizi;
    EXPECT_EQ(pdf::leggi(pdf::testo(file("c.pdf"))).esercizi, esercizi);
    // Another code, another sheet; another step, another sheet.
    ASSERT_EQ(quorvani({"--scheda", file("d.pdf"), "--tappa", "3", "--codice", "1235"}).uscita, 0);
    EXPECT_NE(pdf::leggi(pdf::testo(file("d.pdf"))).esercizi, esercizi);
    ASSERT_EQ(quorvani({"--scheda", file("e.pdf"), "--tappa", "4", "--codice", "1234"}).uscita, 0);
    EXPECT_NE(pdf::leggi(pdf::testo(file("e.pdf"))).esercizi, esercizi);
}

TEST_F(SchedaDaRiga, TheSameLineTwiceGivesTheSameText) {
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList argomenti{"--livello", "2", "--codice", "77", "--soluzioni"};
    ASSERT_EQ(quorvani(QStringList{"--scheda", file("a.pdf")} + argomenti).uscita, 0);
    ASSERT_EQ(quorvani(QStringList{"--scheda", file("b.pdf")} + argomenti).uscita, 0);
    const QString a = pdf::testo(file("a.pdf"));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, pdf::testo(file("b.pdf")));
    // Another code, another sheet.
    ASSERT_EQ(quorvani({"--scheda", file("c.pdf"), "--livello", "2", "--codice", "78"}).uscita, 0);
    EXPECT_NE(pdf::leggi(a).esercizi, pdf::leggi(pdf::testo(file("c.pdf"))).esercizi);
}

// Without --livello the level is the settings'; without --codice a code at random, told on
// standard output and printed on the sheet; without --esercizi, 20.
TEST_F(SchedaDaRiga, DefaultsAreTheSettingsLevelARandomCodeAndTwenty) {
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils is not installed";
    impostaLivello(1);
    const pdf::Uscita esito = quorvani({"--scheda", file("primo.pdf")});
    ASSERT_EQ(esito.uscita, 0) << esito.err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Scheda (\\d+)\n$")).match(esito.out);
    ASSERT_TRUE(m.hasMatch()) << esito.out.toStdString();
    const int codice = m.captured(1).toInt();
    EXPECT_TRUE(schede::codiceAmmesso(codice)) << codice;
    controlla(file("primo.pdf"), Livello::Primo, 20, codice, false);

    // --livello goes over the settings for this run.
    const pdf::Uscita terzo = quorvani({"--scheda", file("terzo.pdf"), "--livello", "3"});
    ASSERT_EQ(terzo.uscita, 0) << terzo.err.toStdString();
    controlla(file("terzo.pdf"), Livello::Terzo, 20, terzo.out.mid(7).trimmed().toInt(), false);
}

// A file that cannot be written: exit 1, the reason in Italian, and no file, not even a
// part of one. The tests may run as root, whom no permission stops: the paths here fail for
// root too (a missing folder, a regular file in place of a folder, a folder in place of the
// file); the read-only folder is tried only when the test is not root.
TEST_F(SchedaDaRiga, AFileThatCannotBeWrittenEndsWithOneAndLeavesNothing) {
    QFile normale(file("normale"));
    ASSERT_TRUE(normale.open(QIODevice::WriteOnly));
    normale.write("non una cartella\n");
    normale.close();
    QDir(cartella_.path()).mkpath(QStringLiteral("una cartella.pdf"));
    struct Riga {
        QString percorso;
        const char* motivo;
    };
    std::vector<Riga> righe = {
        {file("manca/scheda.pdf"), "la cartella non esiste"},
        {file("normale/scheda.pdf"), "una parte del percorso non è una cartella"},
        {file("una cartella.pdf"), "è una cartella"},
    };
    const bool root = ::geteuid() == 0;
    if (!root) {
        QDir(cartella_.path()).mkpath(QStringLiteral("chiusa"));
        QFile::setPermissions(file("chiusa"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        righe.push_back({file("chiusa/scheda.pdf"), "permesso negato"});
    }
    for (const Riga& r : righe) {
        SCOPED_TRACE(r.percorso.toStdString());
        const pdf::Uscita esito = quorvani({"--scheda", r.percorso, "--codice", "12"});
        EXPECT_EQ(esito.uscita, 1);
        EXPECT_EQ(esito.out, QString());
        EXPECT_EQ(esito.err, QStringLiteral("quorvani: Impossibile scrivere il file %1: %2\n")
                                 .arg(r.percorso, QString::fromUtf8(r.motivo)));
    }
    EXPECT_FALSE(QFileInfo::exists(file("manca")));
    EXPECT_TRUE(QFileInfo(file("una cartella.pdf")).isDir());
    EXPECT_EQ(QDir(file("una cartella.pdf")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    if (!root) {
        EXPECT_EQ(QDir(file("chiusa")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
        QFile::setPermissions(file("chiusa"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
    }
    QStringList attesi{"normale", "una cartella.pdf"};
    if (!root)
        attesi.prepend("chiusa");
    EXPECT_EQ(lasciati(), attesi);
}

// The program without its printing module beside it (nor installed beside it): the reason
// in Italian, exit 1, and no file; the same for a module that cannot be loaded.
TEST_F(SchedaDaRiga, WithoutItsPrintingModuleEndsWithOneAndSaysWhy) {
    ASSERT_TRUE(QDir(cartella_.path()).mkpath(QStringLiteral("solo")));
    const QString programma = file(QStringLiteral("solo/quorvani"));
    ASSERT_TRUE(QFile::copy(kProgramma, programma));
    struct Riga {
        const char* modulo; // what lies in the module's place, if anything
        const char* motivo;
    };
    const Riga righe[] = {
        {nullptr, "manca il file quorvani-stampa.so"},
        {"non una libreria\n", "il file quorvani-stampa.so non si può caricare"},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(r.motivo);
        if (r.modulo != nullptr) {
            QFile modulo(file(QStringLiteral("solo/quorvani-stampa.so")));
            ASSERT_TRUE(modulo.open(QIODevice::WriteOnly));
            modulo.write(r.modulo);
        }
        const pdf::Uscita esito =
            quorvani({"--scheda", file("scheda.pdf"), "--codice", "12"}, programma);
        EXPECT_EQ(esito.uscita, 1);
        EXPECT_EQ(esito.out, QString());
        EXPECT_EQ(esito.err,
                  QStringLiteral("quorvani: La stampa delle schede non è disponibile: %1\n")
                      .arg(QString::fromUtf8(r.motivo)));
        EXPECT_FALSE(QFileInfo::exists(file("scheda.pdf")));
    }
}

// A wrong value, or a sheet's option without --scheda: the error in Italian with the usage,
// exit 2, and no file.
TEST_F(SchedaDaRiga, WrongValuesEndWithTwoAndTheUsage) {
    const QString f = file("scheda.pdf");
    struct Riga {
        QStringList argomenti;
        const char* messaggio;
    };
    const Riga righe[] = {
        {{"--scheda", f, "--esercizi", "15"}, "--esercizi vuole 10, 20 o 30, non «15»"},
        {{"--scheda", f, "--esercizi", "venti"}, "--esercizi vuole 10, 20 o 30, non «venti»"},
        {{"--scheda", f, "--codice", "0"}, "--codice vuole un numero da 1 a 9999, non «0»"},
        {{"--scheda", f, "--codice", "10000"}, "--codice vuole un numero da 1 a 9999, non «10000»"},
        {{"--scheda", f, "--codice", "-3"}, "--codice vuole un numero da 1 a 9999, non «-3»"},
        {{"--scheda", f, "--livello", "4"}, "--livello vuole 1, 2 o 3, non «4»"},
        {{"--scheda", f, "--soluzioni=si"}, "--soluzioni non vuole un valore"},
        {{"--scheda"}, "manca il valore dopo --scheda"},
        {{"--scheda", ""}, "--scheda vuole il nome del file PDF da scrivere"},
        {{"--esercizi", "10"}, "--esercizi vale solo con --scheda"},
        {{"--codice", "5"}, "--codice vale solo con --scheda"},
        {{"--soluzioni"}, "--soluzioni vale solo con --scheda"},
        {{"--scheda", f, "--tappa", "8"}, "--tappa vuole un numero da 1 a 7, non «8»"},
        {{"--scheda", f, "--tappa", "0"}, "--tappa vuole un numero da 1 a 7, non «0»"},
        {{"--scheda", f, "--tappa", "x"}, "--tappa vuole un numero da 1 a 7, non «x»"},
        {{"--scheda", f, "--tappa", "2.5"}, "--tappa vuole un numero da 1 a 7, non «2.5»"},
        {{"--scheda", f, "--tappa"}, "manca il valore dopo --tappa"},
        {{"--scheda", f, "--tappa", "2", "--livello", "1"},
         "--tappa e --livello non vanno insieme: la scheda è di una tappa del percorso o di un "
         "livello"},
        {{"--livello", "3", "--scheda", f, "--tappa=2"},
         "--tappa e --livello non vanno insieme: la scheda è di una tappa del percorso o di un "
         "livello"},
        {{"--tappa", "2"}, "--tappa vale solo con --scheda"},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(r.argomenti.join(' ').toStdString());
        const pdf::Uscita esito = quorvani(r.argomenti);
        EXPECT_EQ(esito.uscita, 2);
        EXPECT_EQ(esito.out, QString());
        EXPECT_TRUE(esito.err.startsWith(
            QStringLiteral("quorvani: %1\n\nUso: quorvani").arg(QString::fromUtf8(r.messaggio))))
            << esito.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(f));
    }
}

// The help names the sheet's options.
TEST_F(SchedaDaRiga, TheHelpNamesTheSheetsOptions) {
    const pdf::Uscita esito = quorvani({"--help"});
    EXPECT_EQ(esito.uscita, 0);
    for (const char* opzione :
         {"--scheda FILE", "--tappa K", "--esercizi N", "--codice N", "--soluzioni"})
        EXPECT_TRUE(esito.out.contains(QString::fromUtf8(opzione))) << opzione;
}

} // namespace

// QProcess wants an application object to watch its children.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
