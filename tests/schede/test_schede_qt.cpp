// The sheets as pages and the dialog "Stampa una scheda", offscreen: the PDF file, whole or
// not at all, its pages within the binder's margins with the fonts inside, the printer, and
// the dialog's choices (a level or a step of the path), with its file and print boxes
// replaced so that none opens.
#include "percorso/tappe.h"
#include "schede/pdf.h"
#include "schede/regole.h"
#include "stampa/dialogoscheda.h"
#include "stampa/pagine.h"
#include "support/qtmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

using generator::Livello;

// 72 points to the inch over 25.4 mm to the inch, about 2.8346 points per millimetre; a 25 mm
// margin is about 70.87 points.
constexpr double kPuntiPerMillimetro = 72.0 / 25.4;

// ---- Pages -------------------------------------------------------------------------------

TEST(Pagine, A4PortraitWithTheBindersMarginOnTheLeft) {
    const QPageLayout layout = schede::impaginazione();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(layout.units(), QPageLayout::Millimeter);
    // QMarginsF takes left, top, right, bottom, so the wider 25 mm margin is the left one and the
    // other three sides get 15 mm.
    EXPECT_EQ(layout.margins(), QMarginsF(25, 15, 15, 15));
}

// Every word of every page lies within the margins, the lines of the key broken where the
// width ends; the key's pages are its own; the fonts travel inside the file.
TEST(Pagine, ThePdfHoldsTheSheetWithinTheMarginsAndItsKeyOnPagesOfItsOwn) {
    // Every check below reads the written PDF back through pdftotext and related tools, so the
    // whole test skips when pdf::strumenti reports them missing.
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // Both levels write to the same path, so the second pass also writes over the first pass's
    // file.
    for (const Livello livello : {Livello::Primo, Livello::Terzo}) {
        // Thirty exercises for code 4321; thirty is the largest count the dialog offers, which
        // gives the most pages to walk.
        const schede::Scheda scheda = schede::faiScheda(livello, 30, 4321);
        const QString percorso = cartella.filePath(QStringLiteral("scheda.pdf"));
        // scriviPdf returns an empty string on success and the Italian reason otherwise; true asks
        // for the key, as the solution count below shows.
        ASSERT_EQ(schede::scriviPdf(scheda, true, percorso), QString());

        // Each font line from pdf::fonts must contain " yes "; the line goes into the failure
        // message so the offending font is named.
        for (const QString& font : pdf::fonts(percorso))
            EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << font.toStdString();

        const QString info = pdf::info(percorso);
        // A missing "Pages:" line yields an empty capture, toInt gives 0, and the assertion below
        // then fails with the whole info text shown.
        const int pagine =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        // At least three pages are needed for the page walk to reach a key page after the key's
        // first, the case handled by the heading added below.
        ASSERT_GE(pagine, 3) << info.toStdString();
        // chiave remembers whether the previous page was a key page, so once the key starts every
        // later page must belong to it.
        bool chiave = false;
        int esercizi = 0;
        int soluzioni = 0;
        for (int p = 1; p <= pagine; ++p) {
            // -f p -l p limits pdftotext to the single page p, and "-" sends the text to standard
            // output.
            const QString testo =
                pdf::esegui(QStringLiteral("pdftotext"),
                            {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                             QString::number(p), percorso, QStringLiteral("-")})
                    .out;
            const bool diChiave = testo.contains(QStringLiteral("Soluzioni"));
            EXPECT_TRUE(!chiave || diChiave) << "an exercise page after the key, page " << p;
            chiave = diChiave;
            // A page of the key after its first has the heading only in its foot.
            const pdf::Letta letta =
                pdf::leggi(diChiave ? QStringLiteral("Soluzioni\n") + testo : testo);
            // Key pages add to the solution count and must hold no exercises; other pages add only
            // to the exercise count.
            if (diChiave) {
                soluzioni += static_cast<int>(letta.soluzioni.size());
                EXPECT_TRUE(letta.esercizi.empty()) << "exercises on the key's page " << p;
            } else {
                esercizi += static_cast<int>(letta.esercizi.size());
            }
            // Every page's foot must carry "pagina p" with pages counted from 1.
            EXPECT_TRUE(testo.contains(QStringLiteral("pagina %1").arg(p))) << p;
        }
        // Summing over pages and requiring exactly 30 of each catches an exercise dropped at a
        // page break as well as one printed twice.
        EXPECT_EQ(esercizi, 30);
        EXPECT_EQ(soluzioni, 30);

        // Where each word stands, in points from the top left of the page.
        const QString riquadri =
            pdf::esegui(QStringLiteral("pdftotext"),
                        {QStringLiteral("-bbox"), percorso, QStringLiteral("-")})
                .out;
        // Static, so the pattern is compiled once for both levels; the four captures are xMin,
        // yMin, xMax and yMax in that order.
        static const QRegularExpression parola(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
        int contate = 0;
        for (auto m = parola.globalMatch(riquadri); m.hasNext();) {
            const QRegularExpressionMatch w = m.next();
            ++contate;
            // pdftotext's boxes reach a little past the glyphs: half a millimetre of slack.
            const double margine = 0.5 * kPuntiPerMillimetro;
            // Left edge at least 70.87 - 1.42 = 69.45 points, and top edge at least 42.52 - 1.42 =
            // 41.10 points.
            EXPECT_GE(w.captured(1).toDouble(), 25 * kPuntiPerMillimetro - margine);
            EXPECT_GE(w.captured(2).toDouble(), 15 * kPuntiPerMillimetro - margine);
            // A4 is 210 by 297 mm, so the right edge may reach 195 mm, 552.76 + 1.42 = 554.17
            // points, and the bottom 282 mm, 799.37 + 1.42 = 800.79 points.
            EXPECT_LE(w.captured(3).toDouble(), (210 - 15) * kPuntiPerMillimetro + margine);
            EXPECT_LE(w.captured(4).toDouble(), (297 - 15) * kPuntiPerMillimetro + margine);
        }
        // Requiring over 200 boxes stops an empty output, or a pattern that matches nothing, from
        // passing the margin checks without checking anything.
        EXPECT_GT(contate, 200);
    }
}

// A file that cannot be written leaves nothing behind and says why, in Italian.
TEST(Pagine, AFailedWriteLeavesNoFile) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // "normale" is an empty plain file, so a path that treats it as a folder has a part that is
    // not a folder.
    QFile normale(cartella.filePath(QStringLiteral("normale")));
    ASSERT_TRUE(normale.open(QIODevice::WriteOnly));
    normale.close();
    const schede::Scheda scheda = schede::faiScheda(Livello::Secondo, 10, 5);
    struct Riga {
        QString percorso;
        const char* motivo;
    };
    // Three failing targets: a missing folder, a plain file used as a folder, and the temporary
    // folder itself given as the file.
    const Riga righe[] = {
        {cartella.filePath(QStringLiteral("manca/s.pdf")), "la cartella non esiste"},
        {cartella.filePath(QStringLiteral("normale/s.pdf")),
         "una parte del percorso non è una cartella"},
        {cartella.path(), "è una cartella"},
    };
    // The message joins the path and the reason with no full stop after the reason.
    for (const Riga& r : righe)
        EXPECT_EQ(schede::scriviPdf(scheda, true, r.percorso),
                  QStringLiteral("Impossibile scrivere il file %1: %2")
                      .arg(r.percorso, QString::fromUtf8(r.motivo)));
    // After all three failures the folder must hold only "normale", so no partial or side file may
    // be left behind.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("normale")});
}

// A sheet written again over an older file replaces it whole.
TEST(Pagine, AWriteReplacesAnOlderFileWhole) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString percorso = cartella.filePath(QStringLiteral("s.pdf"));
    // Seven plain bytes stand in the target's place before the write.
    QFile vecchio(percorso);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
    vecchio.close();
    // false leaves out the key; the result must still be empty, meaning success.
    ASSERT_EQ(schede::scriviPdf(schede::faiScheda(Livello::Primo, 10, 9), false, percorso),
              QString());
    QFile nuovo(percorso);
    ASSERT_TRUE(nuovo.open(QIODevice::ReadOnly));
    const QByteArray contenuto = nuovo.readAll();
    // The new content must begin with "%PDF-" and, once trailing blanks are trimmed, end with
    // "%%EOF", so no old bytes remain before or after the new document.
    EXPECT_TRUE(contenuto.startsWith("%PDF-"));
    EXPECT_TRUE(contenuto.trimmed().endsWith("%%EOF"));
    // Only s.pdf may remain, so any working file used while writing is gone.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s.pdf")});
}

// The printer is pointed at a PDF file, so stampaScheda runs its printer path without a real
// device.
TEST(Pagine, PrintsOnAPrinter) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(cartella.filePath(QStringLiteral("stampata.pdf")));
    // The printer gets the same page layout that scriviPdf's pages are checked against above.
    printer.setPageLayout(schede::impaginazione());
    const schede::Scheda scheda = schede::faiScheda(Livello::Terzo, 20, 808);
    ASSERT_TRUE(schede::stampaScheda(scheda, true, printer));
    // The document name is "Scheda " followed by the sheet's code, here 808.
    EXPECT_EQ(printer.docName(), QStringLiteral("Scheda 808"));
    // The printing checks above need no tools, so the skip comes only before the file is read
    // back.
    if (!pdf::strumenti())
        GTEST_SKIP() << "poppler-utils is not installed";
    const pdf::Letta letta = pdf::leggi(pdf::testo(printer.outputFileName()));
    ASSERT_EQ(letta.esercizi.size(), 20u);
    ASSERT_EQ(letta.soluzioni.size(), 20u);
    // Exercises and their worked steps must come back in the sheet's own order, each matched by
    // position.
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(letta.esercizi[i], scheda.esercizi[i].testo);
        EXPECT_EQ(pdf::passaggi(letta.soluzioni[i]), scheda.esercizi[i].passaggi);
    }
}

// ---- The dialog --------------------------------------------------------------------------

struct Controlli {
    QComboBox* livello;
    QComboBox* tappa;
    QComboBox* esercizi;
    QCheckBox* soluzioni;
    QSpinBox* codice;
    QPushButton* stampa;
    QPushButton* salvaPdf;
    QPushButton* chiudi;
    QLabel* esito;
};

// Each control is found by object name; a missing or renamed widget comes back as nullptr, which
// the first dialog test asserts against.
Controlli controlliDi(QWidget* dialogo) {
    return {
        dialogo->findChild<QComboBox*>("livello"),    dialogo->findChild<QComboBox*>("tappa"),
        dialogo->findChild<QComboBox*>("esercizi"),   dialogo->findChild<QCheckBox*>("soluzioni"),
        dialogo->findChild<QSpinBox*>("codice"),      dialogo->findChild<QPushButton*>("stampa"),
        dialogo->findChild<QPushButton*>("salvaPdf"), dialogo->findChild<QPushButton*>("chiudi"),
        dialogo->findChild<QLabel*>("esito")};
}

// A dialog whose boxes fail the test if anything opens them unasked.
struct Dialogo {
    // The default hooks turn any opening of the file or print box into a failure; a test that
    // expects a box replaces the hook before the click.
    explicit Dialogo(Livello livello) : dialogo(livello) {
        dialogo.chiediFile = [](QWidget*, const QString&, const QString&, const QString&) {
            ADD_FAILURE() << "the file box opened";
            return QString();
        };
        dialogo.chiediStampante = [](QPrinter&, QWidget*) {
            ADD_FAILURE() << "the print box opened";
            return false;
        };
        // The lambda keeps this, so a Dialogo must stay at the address where it was built;
        // warnings are collected in avvisi instead of being shown.
        dialogo.avvisa = [this](QWidget*, const QString& testo) { avvisi << testo; };
    }
    schede::DialogoScheda dialogo;
    QStringList avvisi;
};

TEST(DialogoScheda, ShowsItsChoicesInItalianWithTheSettingsLevelChosen) {
    // The level passed to the constructor must be the one selected, checked for each of the three
    // levels.
    for (const Livello livello : {Livello::Primo, Livello::Secondo, Livello::Terzo}) {
        Dialogo d(livello);
        const Controlli c = controlliDi(&d.dialogo);
        // Asserted first, since every check below dereferences these pointers.
        ASSERT_TRUE(c.livello && c.tappa && c.esercizi && c.soluzioni && c.codice && c.stampa &&
                    c.salvaPdf && c.chiudi && c.esito);
        EXPECT_EQ(d.dialogo.objectName(), "DialogoScheda");
        EXPECT_EQ(d.dialogo.windowTitle(), "Stampa una scheda");
        QStringList livelli, quantita;
        for (int i = 0; i < c.livello->count(); ++i)
            livelli << c.livello->itemText(i);
        for (int i = 0; i < c.esercizi->count(); ++i)
            quantita << c.esercizi->itemText(i);
        // Each level by what it holds, as in the settings.
        EXPECT_EQ(livelli, (QStringList{"Primo: solo parentesi tonde, numeri piccoli",
                                        "Secondo: parentesi tonde e quadre",
                                        "Terzo: parentesi tonde, quadre e graffe"}));
        // Twenty, the middle of the three, is the count selected at the start, as quantita() shows
        // below.
        EXPECT_EQ(quantita, (QStringList{"10 esercizi", "20 esercizi", "30 esercizi"}));
        // No step first, so that the sheet is the level's unless the teacher picks a step.
        QStringList tappe;
        for (int i = 0; i < c.tappa->count(); ++i)
            tappe << c.tappa->itemText(i);
        EXPECT_EQ(
            tappe,
            (QStringList{"Nessuna tappa: esercizi del livello", "Tappa 1: Prima le moltiplicazioni",
                         "Tappa 2: Più e meno in fila", "Tappa 3: Per e diviso in fila",
                         "Tappa 4: Tutti e quattro insieme", "Tappa 5: Le parentesi tonde",
                         "Tappa 6: Tonde e quadre", "Tappa 7: Tonde, quadre e graffe"}));
        // Index 0 is the "no step" entry, which tappa() reports as nullopt and which keeps the
        // level box enabled.
        EXPECT_EQ(c.tappa->currentIndex(), 0);
        EXPECT_EQ(d.dialogo.tappa(), std::nullopt);
        EXPECT_TRUE(c.livello->isEnabled());
        // Each step's tip is its rule.
        EXPECT_EQ(c.tappa->itemData(1, Qt::ToolTipRole).toString(),
                  "Le x si fanno prima dei + e dei -.");
        // The label's buddy is the step box, so the label's shortcut moves focus there; the '&' is
        // stripped because it only marks the shortcut letter.
        const auto* etichetta = d.dialogo.findChild<QLabel*>("etichetta_tappa");
        ASSERT_TRUE(etichetta);
        EXPECT_EQ(etichetta->buddy(), c.tappa);
        EXPECT_EQ(etichetta->text().remove('&'), "Percorso");
        // The level's text begins with nomeDelLivello followed by ':', tying the box to the
        // level's own name.
        EXPECT_TRUE(c.livello->currentText().startsWith(
            QString::fromUtf8(schede::nomeDelLivello(livello)) + ':'));
        EXPECT_EQ(d.dialogo.livello(), livello);
        // A new dialog asks for 20 exercises with no key.
        EXPECT_EQ(d.dialogo.quantita(), 20);
        EXPECT_FALSE(d.dialogo.soluzioni());
        EXPECT_EQ(c.soluzioni->text().remove('&'), "con le soluzioni");
        EXPECT_EQ(c.stampa->text().remove('&'), "Stampa...");
        EXPECT_EQ(c.salvaPdf->text().remove('&'), "Salva PDF...");
        EXPECT_EQ(c.chiudi->text().remove('&'), "Chiudi");
        // The code box spans 1 to 9999, and the code drawn at construction must pass
        // codiceAmmesso.
        EXPECT_EQ(c.codice->minimum(), 1);
        EXPECT_EQ(c.codice->maximum(), 9999);
        EXPECT_TRUE(schede::codiceAmmesso(d.dialogo.codice()));
        // Only direct children of the dialog must have an object name; widgets nested deeper are
        // not checked.
        for (const QWidget* w : d.dialogo.findChildren<QWidget*>())
            EXPECT_FALSE(w->objectName().isEmpty() && w->parent() == &d.dialogo)
                << "a widget without a name: " << w->metaObject()->className();
        for (QWidget* w : {static_cast<QWidget*>(c.livello), static_cast<QWidget*>(c.tappa),
                           static_cast<QWidget*>(c.esercizi), static_cast<QWidget*>(c.soluzioni),
                           static_cast<QWidget*>(c.codice), static_cast<QWidget*>(c.stampa),
                           static_cast<QWidget*>(c.salvaPdf), static_cast<QWidget*>(c.chiudi),
                           static_cast<QWidget*>(c.esito)}) {
            // Each control needs both an accessible name and an accessible description.
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
        }
    }
}

// Tab goes from the level to the step, then on to the number of exercises, as the form shows
// them; each label's key reaches its own box.
TEST(DialogoScheda, TabGoesFromTheLevelToTheStepAndOn) {
    Dialogo d(Livello::Terzo);
    d.dialogo.show();
    const Controlli c = controlliDi(&d.dialogo);
    // Keyboard focus only moves once the window is active, so the test waits for it before sending
    // any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialogo));
    c.livello->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), c.livello);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.tappa);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.esercizi);
    // Two Backtabs undo the two Tabs, so the order holds in both directions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), c.livello);
    // Alt+R, the underlined letter of "Percorso", goes to the steps.
    QTest::keyClick(&d.dialogo, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), c.tappa);
}

// Each opening draws a new code; the teacher can write any code from 1 to 9999, no other.
TEST(DialogoScheda, EachOpeningOffersANewCodeWithinItsRange) {
    Dialogo d(Livello::Terzo);
    std::set<int> codici;
    // Each of the eight shows draws a code; more than one distinct value is required, so chance
    // repeats are allowed but a fixed code is not.
    for (int volta = 0; volta < 8; ++volta) {
        d.dialogo.show();
        codici.insert(d.dialogo.codice());
        EXPECT_TRUE(schede::codiceAmmesso(d.dialogo.codice()));
        d.dialogo.hide();
    }
    EXPECT_GT(codici.size(), 1u);

    QSpinBox* codice = controlliDi(&d.dialogo).codice;
    // The spin box clamps its input, so 0 becomes 1 and 12345 becomes 9999, and codice() reads the
    // clamped value.
    codice->setValue(0);
    EXPECT_EQ(d.dialogo.codice(), 1);
    codice->setValue(12345);
    EXPECT_EQ(d.dialogo.codice(), 9999);
    codice->setValue(57);
    EXPECT_EQ(d.dialogo.codice(), 57);
    // The box shows just the number, with no prefix or suffix.
    EXPECT_EQ(codice->text(), "57");
}

// "Salva PDF..." proposes "scheda <codice>.pdf" among the documents and writes the sheet
// the dialog shows wherever the teacher says.
TEST(DialogoScheda, SalvaPdfWritesTheChosenSheetWhereTheTeacherSays) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Dialogo d(Livello::Secondo);
    d.dialogo.show();
    const Controlli c = controlliDi(&d.dialogo);
    c.codice->setValue(2468);
    // The quantity box stores the count as item data, so findData(10) selects "10 esercizi".
    c.esercizi->setCurrentIndex(c.esercizi->findData(10));
    c.soluzioni->setChecked(true);
    QString proposta;
    const QString scelto = cartella.filePath(QStringLiteral("per la classe"));
    // The hook checks the parent, title and filter it receives, records the offered name, and
    // answers with a name that has no ending.
    d.dialogo.chiediFile = [&](QWidget* genitore, const QString& titolo, const QString& offerta,
                               const QString& filtro) {
        EXPECT_EQ(genitore, &d.dialogo);
        EXPECT_EQ(titolo, "Salva la scheda");
        EXPECT_TRUE(filtro.contains("*.pdf"));
        proposta = offerta;
        return scelto;
    };
    QTest::mouseClick(c.salvaPdf, Qt::LeftButton);
    // The offered path is "scheda <code>.pdf" inside the user's documents folder.
    EXPECT_EQ(proposta, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath("scheda 2468.pdf"));
    // A name without an ending gets ".pdf", as the box's filter said.
    const QString percorso = scelto + ".pdf";
    // The dialog added ".pdf" to the chosen name, so only the longer path must exist.
    ASSERT_TRUE(QFileInfo::exists(percorso));
    EXPECT_TRUE(d.avvisi.isEmpty()) << d.avvisi.join('\n').toStdString();
    // The result note names the sheet by its code and by the path written.
    EXPECT_TRUE(c.esito->text().contains("Scheda 2468")) << c.esito->text().toStdString();
    EXPECT_TRUE(c.esito->text().contains(percorso));
    if (pdf::strumenti()) {
        const QString testo = pdf::testo(percorso);
        EXPECT_TRUE(testo.contains("Scheda 2468"));
        EXPECT_TRUE(testo.contains("Livello: Secondo"));
        const pdf::Letta letta = pdf::leggi(testo);
        // The same level, count and code must give the same exercises that the dialog wrote.
        const schede::Scheda attesa = schede::faiScheda(Livello::Secondo, 10, 2468);
        ASSERT_EQ(letta.esercizi.size(), 10u);
        ASSERT_EQ(letta.soluzioni.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_EQ(letta.esercizi[i], attesa.esercizi[i].testo);
    }

    // Giving up writes nothing and says nothing.
    QFile::remove(percorso);
    // An empty answer means the teacher gave up, so salvaPdf returns false without writing or
    // warning.
    d.dialogo.chiediFile = [](QWidget*, const QString&, const QString&, const QString&) {
        return QString();
    };
    EXPECT_FALSE(d.dialogo.salvaPdf());
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(d.avvisi.isEmpty());

    // A folder that is not there: the teacher is told why, and nothing is written.
    const QString altrove = cartella.filePath("manca/scheda.pdf");
    // This answer points into a folder that does not exist.
    d.dialogo.chiediFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return altrove;
    };
    EXPECT_FALSE(d.dialogo.salvaPdf());
    // The warning repeats scriviPdf's message with a full stop added after the reason.
    EXPECT_EQ(d.avvisi,
              QStringList{QStringLiteral("Impossibile scrivere il file %1: la cartella non esiste.")
                              .arg(altrove)});
    // The note from the earlier successful save is empty after this failure.
    EXPECT_TRUE(c.esito->text().isEmpty());
}

// "Stampa..." prints the sheet on the printer the teacher set up in the print box, A4
// with the binder's margins unless the teacher changed them; giving up prints nothing.
TEST(DialogoScheda, StampaPrintsOnThePrinterChosen) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Dialogo d(Livello::Primo);
    d.dialogo.show();
    const Controlli c = controlliDi(&d.dialogo);
    c.codice->setValue(31);
    const QString uscita = cartella.filePath("stampante.pdf");
    int chiesto = 0;
    // Before the box opens, the printer must already be A4 with the binder's margins and named
    // after code 31; the hook then sends it to a file and agrees only on its first call.
    d.dialogo.chiediStampante = [&](QPrinter& printer, QWidget* genitore) {
        ++chiesto;
        EXPECT_EQ(genitore, &d.dialogo);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(25, 15, 15, 15));
        EXPECT_EQ(printer.docName(), "Scheda 31");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(uscita);
        return chiesto == 1;
    };
    // The click prints through the hook's file and asks the print box exactly once.
    QTest::mouseClick(c.stampa, Qt::LeftButton);
    EXPECT_EQ(chiesto, 1);
    ASSERT_TRUE(QFileInfo::exists(uscita));
    EXPECT_TRUE(c.esito->text().contains("Scheda 31"));
    if (pdf::strumenti()) {
        const pdf::Letta letta = pdf::leggi(pdf::testo(uscita));
        // 20 is the default count; each exercise must fit level Primo's rules, and no key is
        // printed because the box was never ticked.
        ASSERT_EQ(letta.esercizi.size(), 20u);
        for (const std::string& e : letta.esercizi)
            EXPECT_TRUE(regole::delLivello(Livello::Primo, e)) << e;
        EXPECT_TRUE(letta.soluzioni.empty());
    }
    QFile::remove(uscita);
    // On the second call the hook answers false, so stampa returns false, prints no file and gives
    // no warning.
    EXPECT_FALSE(d.dialogo.stampa());
    EXPECT_EQ(chiesto, 2);
    EXPECT_FALSE(QFileInfo::exists(uscita));
    EXPECT_TRUE(d.avvisi.isEmpty());
}

// The teacher picks "Tappa 3" with the keyboard: the level greys, the note speaks of the step,
// and "Salva PDF..." writes the step's sheet for the code, its heading naming the step and its
// key the engine's; going back to no step gives the level's sheet again.
TEST(DialogoScheda, AStepChosenGivesTheStepsSheet) {
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Dialogo d(Livello::Secondo);
    d.dialogo.show();
    const Controlli c = controlliDi(&d.dialogo);
    // The note and the level's label are looked up by name so their text and greyed state can be
    // followed.
    const auto* nota = d.dialogo.findChild<QLabel*>("nota");
    const auto* etichettaLivello = d.dialogo.findChild<QLabel*>("etichetta_livello");
    ASSERT_TRUE(nota && etichettaLivello);
    EXPECT_TRUE(nota->text().endsWith("scegli lo stesso livello.")) << nota->text().toStdString();
    // From index 0, three Down presses land on index 3, "Tappa 3".
    for (int volta = 0; volta < 3; ++volta)
        QTest::keyClick(c.tappa, Qt::Key_Down);
    EXPECT_EQ(c.tappa->currentText(), "Tappa 3: Per e diviso in fila");
    EXPECT_EQ(d.dialogo.tappa(), 3);
    // Picking a step only disables the level box and its label; the chosen level stays Secondo.
    EXPECT_FALSE(c.livello->isEnabled());
    EXPECT_FALSE(etichettaLivello->isEnabled());
    EXPECT_EQ(d.dialogo.livello(), Livello::Secondo) << "the level was changed, not greyed";
    EXPECT_TRUE(nota->text().endsWith("scegli la stessa tappa.")) << nota->text().toStdString();
    // The note's accessible description follows its text when the step changes.
    EXPECT_EQ(nota->accessibleDescription(), nota->text());

    c.codice->setValue(1234);
    c.esercizi->setCurrentIndex(c.esercizi->findData(10));
    // Space toggles the check box, so the key is now included.
    QTest::keyClick(c.soluzioni, Qt::Key_Space);
    ASSERT_TRUE(d.dialogo.soluzioni());
    const QString percorso = cartella.filePath(QStringLiteral("tappa 3.pdf"));
    // The offered name keeps "scheda <code>.pdf" even when a step is chosen.
    d.dialogo.chiediFile = [&](QWidget*, const QString&, const QString& offerta, const QString&) {
        EXPECT_TRUE(offerta.endsWith("scheda 1234.pdf")) << offerta.toStdString();
        return percorso;
    };
    QTest::mouseClick(c.salvaPdf, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(percorso));
    EXPECT_TRUE(d.avvisi.isEmpty()) << d.avvisi.join('\n').toStdString();
    EXPECT_TRUE(c.esito->text().contains("Scheda 1234")) << c.esito->text().toStdString();
    // The expected sheet comes from faiSchedaDellaTappa with the same step, count and code.
    const schede::Scheda attesa = schede::faiSchedaDellaTappa(3, 10, 1234);
    ASSERT_EQ(attesa.esercizi.size(), 10u);
    if (pdf::strumenti()) {
        const QString testo = pdf::testo(percorso);
        SCOPED_TRACE(testo.toStdString());
        // The step's line heads the sheet, and the word "Livello" appears nowhere in it.
        EXPECT_TRUE(testo.contains("Tappa 3: Per e diviso in fila\n"));
        EXPECT_FALSE(testo.contains("Livello"));
        EXPECT_TRUE(testo.contains("Scheda 1234\n"));
        const pdf::Letta letta = pdf::leggi(testo);
        ASSERT_EQ(letta.esercizi.size(), 10u);
        ASSERT_EQ(letta.soluzioni.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            // Each exercise must belong to step 3, match the expected one by position, and have as
            // its key exactly the steps engine::passaggi gives.
            EXPECT_TRUE(percorso::dellaTappa(3, letta.esercizi[i])) << letta.esercizi[i];
            EXPECT_EQ(letta.esercizi[i], attesa.esercizi[i].testo);
            const std::vector<std::string> passi = pdf::passaggi(letta.soluzioni[i]);
            EXPECT_EQ(passi, engine::passaggi(letta.esercizi[i])) << letta.soluzioni[i];
        }
    }

    // Back to no step: the level's sheet, as before any step was picked.
    QTest::keyClick(c.tappa, Qt::Key_Home);
    EXPECT_EQ(d.dialogo.tappa(), std::nullopt);
    EXPECT_TRUE(c.livello->isEnabled());
    EXPECT_TRUE(etichettaLivello->isEnabled());
    EXPECT_TRUE(nota->text().endsWith("scegli lo stesso livello.")) << nota->text().toStdString();
    // scheda() builds the sheet the dialog now describes; the count stays 10 and the code 1234, so
    // it must match faiScheda for level Secondo.
    const schede::Scheda delLivello = d.dialogo.scheda();
    EXPECT_EQ(delLivello.tappa, std::nullopt);
    EXPECT_EQ(delLivello.livello, Livello::Secondo);
    ASSERT_EQ(delLivello.esercizi.size(), 10u);
    const schede::Scheda attesaDelLivello = schede::faiScheda(Livello::Secondo, 10, 1234);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(delLivello.esercizi[i].testo, attesaDelLivello.esercizi[i].testo);
}

TEST(DialogoScheda, ChiudiClosesIt) {
    Dialogo d(Livello::Terzo);
    d.dialogo.show();
    // Chiudi hides the dialog with the Rejected result.
    QTest::mouseClick(controlliDi(&d.dialogo).chiudi, Qt::LeftButton);
    EXPECT_FALSE(d.dialogo.isVisible());
    EXPECT_EQ(d.dialogo.result(), QDialog::Rejected);
}

} // namespace

// The command line is passed unchanged to runWindowTests, which runs the tests.
int main(int argc, char** argv) {
    return runWindowTests(argc, argv);
}
