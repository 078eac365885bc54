// The help window and the about box, and every window of the "Scuola" pieces named for a screen
// reader and sharp at the screen's scale.
#include "scuola_test.h"

namespace {

using namespace scuola_test;

// The page's own worked example must come out as it says.
TEST(Help, PageExplainsSignsBracketsOrderAndRecord) {
    auto window = std::make_unique<scuola::ComeSiGioca>();
    EXPECT_EQ(window->windowTitle(), "Come si gioca");
    auto* browser = window->findChild<QTextBrowser*>("testoAiuto");
    ASSERT_TRUE(browser);
    // With openLinks off, a click on a link does not make the browser leave the help text; the
    // text stays as it is.
    EXPECT_FALSE(browser->openLinks()) << "a help page, not a browser";
    const QString text = browser->toPlainText();
    for (const char* needed : {"Invio", "( )", "[ ]", "{ }", "più", "meno", "per", "diviso",
                               "punteggio", "record", "Nuovo calcolo", "Exit", "15 minuti"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needed))) << needed;
    // indexOf gives -1 for a missing phrase. The chain needs tonde to be found, and each later
    // index to be strictly greater, so a missing quadre or graffe also fails.
    const qsizetype tonde = text.indexOf("dentro le tonde");
    const qsizetype quadre = text.indexOf("dentro le quadre");
    const qsizetype graffe = text.indexOf("dentro le graffe");
    EXPECT_TRUE(tonde >= 0 && tonde < quadre && quadre < graffe) << "the order of the brackets";

    EXPECT_TRUE(text.contains("2+[3x2+(5-1)]"));
    // The page writes the example with square brackets and "x". The engine gets the same sum with
    // round brackets and "*", and must reach the 12 that the page names.
    EXPECT_EQ(engine::risolvi("2+(3*2+(5-1))"), "12");
    EXPECT_TRUE(text.contains(QString::fromUtf8("fa 12")));

    // Short sentences: none longer than 25 words.
    const QStringList sentences = text.split(QRegularExpression("[.!?:\\n]"));
    // Each piece between . ! ? : or a newline counts as a sentence. SkipEmptyParts keeps runs of
    // spaces from counting as words, so "2  +  3" is three words.
    for (const QString& sentence : sentences)
        EXPECT_LE(sentence.split(' ', Qt::SkipEmptyParts).size(), 25) << sentence.toStdString();
}

// La lavagna, the settings and the progress window, each in a few words a child knows.
TEST(Help, PageTellsOfLaLavagnaTheSettingsAndTheProgressWindow) {
    auto window = std::make_unique<scuola::ComeSiGioca>();
    const QString text = window->findChild<QTextBrowser*>("testoAiuto")->toPlainText();
    for (const char* heading : {"La lavagna", "Le impostazioni", "I miei progressi"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading) + '\n')) << heading;
    for (const char* needed :
         {"Ctrl+L", "passaggi", "non lo copre", "Impostazioni", "quanto dura", "livello", "suoni",
          "scelto dalla scuola", "Progressi e classifica", "classifica", "verdi", "rosse"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needed))) << needed;
    // The window that opens them is named as its menu names it.
    EXPECT_TRUE(text.contains("menu Scuola"));
}

TEST(Help, OneWindowPerParentRaisedAgainAndClosedByEscape) {
    QWidget parent;
    scuola::ComeSiGioca* first = scuola::mostraAiuto(&parent);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    first->close();
    EXPECT_FALSE(first->isVisible());
    // The second call for the same parent must return the very window that close() hid and show it
    // again, so the window outlives its close.
    EXPECT_EQ(scuola::mostraAiuto(&parent), first) << "F1 twice made two windows";
    EXPECT_TRUE(first->isVisible());
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
}

TEST(About, TitleVersionLicenceAndWhatTheGameIs) {
    EXPECT_EQ(scuola::titoloInformazioni(), "Informazioni su Gioca con le quorvani");
    const QString text = scuola::testoInformazioni();
    EXPECT_TRUE(text.contains(QStringLiteral("Versione " QUORVANI_VERSION))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Licenza: " QUORVANI_LICENSE)));
    EXPECT_TRUE(text.contains("Gioca con le quorvani"));
    EXPECT_TRUE(text.contains("parentesi"));

    QString shownTitle, shownText;
    // onNextModal queues this check on a zero-delay timer, so it runs inside the message box's own
    // event loop, which mostraInformazioni starts below. Title and text are copied out so they can
    // be compared after the box is gone.
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // An ASSERT here only leaves the lambda. If the box is missing, the comparisons after
        // mostraInformazioni then fail on the empty strings.
        ASSERT_TRUE(box);
        shownTitle = box->windowTitle();
        shownText = box->text();
        EXPECT_EQ(box->buttons().size(), 1) << "an about box has one button";
        box->accept();
    });
    scuola::mostraInformazioni(nullptr);
    EXPECT_EQ(shownTitle, scuola::titoloInformazioni());
    EXPECT_EQ(shownText, text);
}

// ---- Accessibility and scale ---------------------------------------------------------------

void expectAccessible(QWidget* top) {
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Only buttons, combo boxes, text browsers and the two labels named here must carry a name
        // and a description. Every other child widget is skipped.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QTextBrowser*>(w) || w->objectName() == "nota" ||
                             w->objectName() == "spiegazioneLivello";
        if (!control)
            continue;
        // Any failure below is tagged with the widget's class and object name.
        SCOPED_TRACE(w->metaObject()->className() + std::string(" ") +
                     w->objectName().toStdString());
        EXPECT_FALSE(w->accessibleName().isEmpty());
        EXPECT_FALSE(w->accessibleDescription().isEmpty());
    }
    // The top window is held to the same rule as its controls.
    EXPECT_FALSE(top->accessibleName().isEmpty());
    EXPECT_FALSE(top->accessibleDescription().isEmpty());
}

TEST(Accessibility, EveryControlHasANameAndADescription) {
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    expectAccessible(&dialog);
    scuola::ComeSiGioca help;
    expectAccessible(&help);
}

// The windows hold only text and standard controls; rendered at the screen's scale they are
// drawn at full resolution (this program runs a second time under QT_SCALE_FACTOR=2).
TEST(Scale, WindowsRenderAtTheScreensPixelRatio) {
    const qreal ratio = qApp->devicePixelRatio();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        EXPECT_EQ(ratio, 2.0);
    }
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    scuola::ComeSiGioca help;
    for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&help)}) {
        w->show();
        const QPixmap picture = w->grab();
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        // A grab holds device pixels, so its width is the logical width times the ratio. A
        // 300-pixel-wide dialog at ratio 2 must give a 600-pixel picture.
        EXPECT_EQ(picture.width(), qRound(w->width() * ratio));
        w->close();
    }
}

} // namespace
