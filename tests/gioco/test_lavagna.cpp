// La lavagna, offscreen: the invitation before a verdict, the working after it and, after a
// wrong answer, what the child probably did; the focus left with the game, and every line
// spoken as words.
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "gioco/lavagna.h"
#include "sessione/lavoro.h"
#include "sessione/sbaglio.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kExercise = QStringLiteral("7x{[4+3x2+(6+5)+(8-4)]+8}");

// `answer` to `shown` as the game core judges it, diagnosis and all.
sessione::Giudizio giudizio(const QString& shown, const char* answer, bool right) {
    return sessione::giudizio(shown.toStdString(), answer, right);
}
const QString kSpokenExercise =
    QStringLiteral("7 per aperta graffa aperta quadra 4 pi\u00F9 3 per 2 pi\u00F9 aperta "
                   "tonda 6 pi\u00F9 5 chiusa tonda pi\u00F9 aperta tonda 8 meno 4 "
                   "chiusa tonda chiusa quadra pi\u00F9 8 chiusa graffa");

// The board beside a stand-in for the game: a window whose answer box holds the focus.
class LavagnaTest : public ::testing::Test {
  protected:
    // Order matters here. The game window is shown, activated and given its answer box's focus
    // before the board exists, so any focus the board takes afterwards shows up as a change away
    // from the answer box.
    void SetUp() override {
        game = std::make_unique<QWidget>();
        answer = new QLineEdit(game.get());
        game->show();
        game->activateWindow();
        answer->setFocus();
        // ASSERT in SetUp stops the test if the game never became active, since every later focus
        // check would mean nothing without that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(game.get()));
        ASSERT_EQ(QApplication::focusWidget(), answer);
        // The game is the board's parent, yet the first test shows the board is still a window of
        // its own.
        board = std::make_unique<Lavagna>(game.get());
        board->show();
        // Waiting for exposure lets the board's show, and any activation it sets off, finish
        // before a test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    }

    // The lines of the board, top to bottom.
    std::vector<QLabel*> lines() const {
        // Collects riga0, riga1 and so on, stopping at the first name not found, so a gap in the
        // numbering would hide every later line.
        std::vector<QLabel*> found;
        for (int i = 0;; ++i) {
            auto* label = board->findChild<QLabel*>(QStringLiteral("riga%1").arg(i));
            if (label == nullptr)
                return found;
            found.push_back(label);
        }
    }

    // Parses the label's HTML and keeps only its text, so comparisons see the exercise without
    // colour spans or underline.
    static QString plain(const QLabel* label) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }

    // The name given to assistive technology, or an empty string when Qt has no accessible
    // interface for the widget.
    static QString spokenName(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face != nullptr ? face->text(QAccessible::Name) : QString();
    }

    // A label's text with its no-break spaces as plain ones.
    static QString words(const QLabel* label) {
        // Only the spaces change; any tags stay, so this suits labels written as plain words, such
        // as the advice.
        return label->text().replace(QChar::Nbsp, QLatin1Char(' '));
    }

    // The same lookup as spokenName, for the description, where the board says a line differs or
    // is not right.
    static QString spokenDescription(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face != nullptr ? face->text(QAccessible::Description) : QString();
    }

    // The lines of the child's working, top to bottom.
    std::vector<QLabel*> childLines() const {
        // The same walk as lines(), over the forseRiga names of the diagnosed working.
        std::vector<QLabel*> found;
        for (int i = 0;; ++i) {
            auto* label = board->findChild<QLabel*>(QStringLiteral("forseRiga%1").arg(i));
            if (label == nullptr)
                return found;
            found.push_back(label);
        }
    }

    // True when nothing of what the child probably did is on the board.
    bool noChildWorking() const {
        // Checks the heading, the first child line and the advice together, since a leftover of
        // any one of them means the last diagnosis was not cleared.
        return board->findChild<QLabel*>(QStringLiteral("forse")) == nullptr &&
               board->findChild<QLabel*>(QStringLiteral("forseRiga0")) == nullptr &&
               board->findChild<QLabel*>(QStringLiteral("consiglio")) == nullptr;
    }

    // Qt's offscreen platform activates every window it shows, whatever the window asks, so
    // the board may be active for a moment; it must hand the activation straight back.
    void expectFocusStaysWithTheGame() const {
        (void)QTest::qWaitFor([this] { return QApplication::focusWidget() == answer; }, 500);
        // The wait's result is discarded so that these two checks, not a timeout, report which
        // widget holds the focus.
        EXPECT_EQ(QApplication::focusWidget(), answer);
        EXPECT_EQ(QApplication::activeWindow(), game.get());
        // Nothing takes the focus, but the box of the child's working on a click.
        for (QWidget* child : board->findChildren<QWidget*>())
            EXPECT_EQ(child->focusPolicy(),
                      child->objectName() == "scriviPassaggi" ? Qt::ClickFocus : Qt::NoFocus)
                << child->objectName().toStdString();
    }

    std::unique_ptr<QWidget> game;
    // Owned by game through Qt's parenting and never deleted here.
    QLineEdit* answer = nullptr;
    // Declared last, so it is destroyed first and leaves its parent's children before game deletes
    // them; the other order would delete the board twice.
    std::unique_ptr<Lavagna> board;
};

// The board's identity and its non-activating setup, checked before anything is written on it.
TEST_F(LavagnaTest, IsATopLevelBoardThatNeverTakesTheFocus) {
    EXPECT_TRUE(board->isWindow());
    EXPECT_EQ(board->objectName(), QStringLiteral("Lavagna"));
    EXPECT_EQ(board->windowTitle(), QStringLiteral("La lavagna"));
    // Showing without activation is only asked for; the focus check below is what proves the board
    // behaves.
    EXPECT_TRUE(board->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(board->focusPolicy(), Qt::NoFocus);
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, BeforeTheVerdictShowsTheExerciseAndTheInvitationOnly) {
    board->mostraEsercizio(kExercise);
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(plain(shown[0]), kExercise);
    auto* invito = board->findChild<QLabel*>(QStringLiteral("invito"));
    ASSERT_NE(invito, nullptr);
    EXPECT_TRUE(invito->isVisible());
    EXPECT_EQ(invito->text(), Lavagna::kInvito);
    // Nothing of the working: neither a step nor the value.
    for (QLabel* label : board->findChildren<QLabel*>()) {
        // 231 is the exercise's value and '=' starts every working line after the first, so
        // neither may appear anywhere before the verdict.
        EXPECT_FALSE(label->text().contains(QStringLiteral("231")));
        EXPECT_FALSE(label->text().contains(QLatin1Char('=')));
    }
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, AfterAWrongAnswerShowsTheWholeWorkingAndTheAnswerBesideTheValue) {
    board->mostraEsercizio(kExercise);
    // 35 is not 231, so it is judged wrong; the test needs only the full right working and the
    // answer given.
    board->mostraPassaggi(giudizio(kExercise, "35", false));
    const std::vector<std::string> expected = engine::passaggi(kExercise.toStdString());
    const auto shown = lines();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QString line = QString::fromUtf8(expected[i]);
        EXPECT_EQ(plain(shown[i]), i == 0 ? line : QStringLiteral("= ") + line);
    }
    EXPECT_FALSE(board->findChild<QLabel*>(QStringLiteral("invito"))->isVisible());
    // shown[1] serves as an ordinary working line; the last line, the value, must be in a larger
    // point size.
    EXPECT_GT(shown.back()->font().pointSizeF(), shown[1]->font().pointSizeF()) << "value big";

    auto* given = board->findChild<QLabel*>(QStringLiteral("rispostaData"));
    ASSERT_NE(given, nullptr);
    // Geometry holds only after the layout has run, so the position checks need the pending events
    // processed first.
    QApplication::processEvents(); // lays the new lines out
    EXPECT_TRUE(given->text().contains(QStringLiteral("35")));
    // Vertical centres within half the value line's height put the answer on the same row, and a
    // left edge past the value's right edge puts it to the right.
    EXPECT_LT(std::abs(given->geometry().center().y() - shown.back()->geometry().center().y()),
              shown.back()->height() / 2)
        << "beside the value, on its line";
    EXPECT_GT(given->geometry().left(), shown.back()->geometry().right());
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, DrawsWhatEachLineWorkedOutInTheColourOfItsBracket) {
    // A right answer still gets the working: six lines for kExercise, from the exercise down to
    // 231.
    board->mostraPassaggi(giudizio(kExercise, "231", true));
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 6U);
    // Builds a span's tail such as color:#rrggbb">11<, so a match proves that exact number stands
    // alone in that colour.
    const auto painted = [](QRgb rgb, const char* part) {
        return QStringLiteral("color:%1\">%2<").arg(QColor(rgb).name(), QLatin1String(part));
    };
    EXPECT_TRUE(shown[1]->text().contains(painted(Lavagna::kColoreTonde, "11")));
    EXPECT_TRUE(shown[1]->text().contains(painted(Lavagna::kColoreTonde, "4")));
    EXPECT_TRUE(shown[2]->text().contains(painted(Lavagna::kColoreQuadre, "6")));
    EXPECT_TRUE(shown[3]->text().contains(painted(Lavagna::kColoreQuadre, "25")));
    EXPECT_TRUE(shown[4]->text().contains(painted(Lavagna::kColoreGraffe, "33")));
    EXPECT_FALSE(shown[0]->text().contains(QStringLiteral("color:"))) << "the exercise as it is";
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("rispostaData")), nullptr)
        << "a right answer needs no second number";
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, EveryLineIsSpokenAsWords) {
    board->mostraPassaggi(giudizio(kExercise, "35", false));
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 6U);
    EXPECT_EQ(spokenName(shown[0]), kSpokenExercise);
    EXPECT_EQ(spokenName(shown[4]), QStringLiteral("uguale 7 per 33"));
    EXPECT_EQ(spokenName(shown[5]), QStringLiteral("uguale 231"));
    // Every character the written lines use as a sign, x for times and : for division among them,
    // plus < and > so no markup leaks into a name.
    const QRegularExpression signs(QStringLiteral("[-+x:=()\\[\\]{}<>]"));
    for (QLabel* label : shown)
        EXPECT_FALSE(spokenName(label).contains(signs)) << spokenName(label).toStdString();
    EXPECT_EQ(spokenName(board->findChild<QLabel*>(QStringLiteral("rispostaData"))),
              QStringLiteral("Tu hai scritto 35"));
}

// A verdict followed by another exercise must bring the board back to a single line and the
// invitation.
TEST_F(LavagnaTest, TheNextExerciseWipesTheWorkingAway) {
    board->mostraPassaggi(giudizio(kExercise, "35", false));
    board->mostraEsercizio(QStringLiteral("7+[6:3x2+(9-5)+(8-4)]"));
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(plain(shown[0]), QStringLiteral("7+[6:3x2+(9-5)+(8-4)]"));
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("rispostaData")), nullptr);
    EXPECT_TRUE(board->findChild<QLabel*>(QStringLiteral("invito"))->isVisible());
}

TEST_F(LavagnaTest, ShowingItAgainLeavesTheFocusWithTheGame) {
    // Hidden, given a new exercise, shown and raised again, and only then judged, to cover a board
    // closed while the game went on.
    board->hide();
    board->mostraEsercizio(kExercise);
    board->show();
    board->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    board->mostraPassaggi(giudizio(kExercise, "35", false));
    expectFocusStaysWithTheGame();
}

// The answers below are chosen by what the engine makes of them, checked here first.
engine::Sbaglio kindOf(const QString& exercise, const char* answer) {
    // Only the kind of mistake is kept; tests that need the child's lines call diagnosi again for
    // its percorso.
    return engine::diagnosi(exercise.toStdString(), answer).sbaglio;
}

// The first line of the child's working unlike the right working's line in its place.
std::size_t firstDifferent(const std::vector<std::string>& child,
                           const std::vector<std::string>& right) {
    std::size_t i = 0;
    while (i < child.size() && i < right.size() && child[i] == right[i])
        ++i;
    return i;
}

TEST_F(LavagnaTest, AfterALeftToRightAnswerShowsTheChildsWorkingBelowWithTheRuleToRemember) {
    // 259 is what working left to right in the square bracket gives: 4+3 is 7, times 2 is 14, plus
    // 11 and 4 is 29, plus 8 is 37, and times 7 is 259.
    ASSERT_EQ(kindOf(kExercise, "259"), engine::Sbaglio::SinistraADestra);
    board->mostraEsercizio(kExercise);
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    QApplication::processEvents(); // lays the new lines out

    auto* heading = board->findChild<QLabel*>(QStringLiteral("forse"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_EQ(heading->text(), QStringLiteral("Forse hai fatto cos\u00EC:"));
    // The heading is compared with the last right line, so the diagnosis sits under the whole
    // right working.
    EXPECT_GT(heading->geometry().top(), lines().back()->geometry().bottom()) << "below";

    const std::vector<std::string> child =
        engine::diagnosi(kExercise.toStdString(), "259").percorso;
    const std::size_t marked = firstDifferent(child, engine::passaggi(kExercise.toStdString()));
    ASSERT_EQ(marked, 2U) << "the round brackets come out right, 4+3 first does not";
    const auto shown = childLines();
    ASSERT_EQ(shown.size(), child.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        const QString line = QString::fromUtf8(child[i]);
        EXPECT_TRUE(shown[i]->isVisible());
        EXPECT_EQ(plain(shown[i]), i == 0 ? line : QStringLiteral("= ") + line);
        EXPECT_GT(shown[i]->geometry().top(), heading->geometry().top());
        // The marked line is told three ways, by colour, underline and spoken description, and
        // each must hold for it alone.
        const bool chalkOfItsOwn = shown[i]->text().contains(
            QStringLiteral("color:%1").arg(QColor(Lavagna::kColoreDiverso).name()));
        const bool underlined = shown[i]->text().contains(QStringLiteral("underline"));
        const bool said = spokenDescription(shown[i]).contains(QStringLiteral("qui \u00E8 diverso"),
                                                               Qt::CaseInsensitive);
        EXPECT_EQ(chalkOfItsOwn, i == marked);
        EXPECT_EQ(underlined, i == marked);
        EXPECT_EQ(said, i == marked);
    }

    auto* advice = board->findChild<QLabel*>(QStringLiteral("consiglio"));
    ASSERT_NE(advice, nullptr);
    EXPECT_TRUE(advice->isVisible());
    // Compared through words(), since the advice may join its words with no-break spaces.
    EXPECT_EQ(words(advice), QStringLiteral("Prima si fanno le moltiplicazioni e le divisioni, "
                                            "poi le addizioni e le sottrazioni."));
    EXPECT_EQ(spokenName(advice), words(advice));
    EXPECT_GT(advice->geometry().top(), shown.back()->geometry().bottom());
    // The answer stays beside the value, as before.
    ASSERT_NE(board->findChild<QLabel*>(QStringLiteral("rispostaData")), nullptr);
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, TheBoardGrowsToShowAllOfItAndStaysOnTheScreen) {
    // The size before any working, which the grown board must not go below in either direction.
    const QSize before = board->size();
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    QApplication::processEvents();
    EXPECT_GE(board->width(), before.width());
    EXPECT_GE(board->height(), before.height());
    // Nothing squeezed: each label has the height its text needs, inside the frame.
    for (QLabel* label : board->findChildren<QLabel*>()) {
        if (!label->isVisible())
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        // Word-wrapped labels report height for their width, others their size hint; either way
        // the height given must not be less.
        const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                     : label->sizeHint().height();
        EXPECT_GE(label->height(), needs);
        EXPECT_LE(label->geometry().bottom(), board->height());
        EXPECT_LE(label->geometry().right(), board->width());
    }
    // Still a window that fits a small laptop's screen beside the game.
    EXPECT_LE(board->height(), 700);
    EXPECT_LE(board->width(), 800);
    EXPECT_TRUE(board->screen()->availableGeometry().contains(board->geometry()));

    // Hidden and shown again at the size a window takes by itself, it grows again to all.
    board->hide();
    // Set back to the earlier size while hidden; showing it again must grow it once more, so the
    // advice is whole.
    board->resize(before);
    board->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    auto* advice = board->findChild<QLabel*>(QStringLiteral("consiglio"));
    ASSERT_NE(advice, nullptr);
    EXPECT_GE(advice->height(), advice->heightForWidth(advice->width()));
    EXPECT_LE(advice->geometry().bottom(), board->height());
    expectFocusStaysWithTheGame();
}

// Every label the board shows lies on it, each as high as its text needs; the last one too.
void expectAllOfItOnTheBoard(const Lavagna& board) {
    // Tracks the lowest bottom edge of any visible label; it must stay above the board's height,
    // so the last label is not cut off.
    int lowest = 0;
    for (QLabel* label : board.findChildren<QLabel*>()) {
        if (!label->isVisible())
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                     : label->sizeHint().height();
        EXPECT_GE(label->height(), needs);
        EXPECT_TRUE(board.rect().contains(label->geometry()));
        lowest = std::max(lowest, label->geometry().bottom());
    }
    EXPECT_LT(lowest, board.height());
}

// Given a narrow room, as on a small screen beside the game: all of it within the room, its
// chalk smaller, its long lines broken between signs; in a wide room, the normal chalk again.
TEST_F(LavagnaTest, InANarrowRoomItsChalkIsSmallerAndItsLinesBrokenAllOfItInside) {
    // 180 pixels wide is too narrow for the exercise at any scale the board allows, so it must
    // break lines as well as shrink.
    const QRect narrow(20, 10, 180, 560);
    board->setSpazio(narrow);
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    QApplication::processEvents();
    ASSERT_NE(board->findChild<QLabel*>(QStringLiteral("consiglio")), nullptr);
    EXPECT_TRUE(narrow.contains(board->frameGeometry()))
        << board->frameGeometry().width() << "x" << board->frameGeometry().height();
    // scala is the chalk's scale: below 1 means shrunk, and never below kScalaMinima.
    EXPECT_LT(board->scala(), 1.0);
    EXPECT_GE(board->scala(), Lavagna::kScalaMinima);
    EXPECT_TRUE(board->righeSpezzate());
    expectAllOfItOnTheBoard(*board);
    // A line broken is still the same line, to the eye and to a screen reader.
    EXPECT_EQ(plain(lines().front()).remove(QChar(0x200B)), kExercise);
    EXPECT_EQ(spokenName(lines().front()), kSpokenExercise);
    // A height above one and a half font lines shows the text really wrapped.
    EXPECT_GT(lines().front()->height(), QFontMetrics(lines().front()->font()).height() * 3 / 2)
        << "the exercise takes more than one line";

    // A room a little short of the normal size: smaller chalk, lines whole.
    const QRect smaller(20, 10, 420, 560);
    board->setSpazio(smaller);
    QApplication::processEvents();
    EXPECT_TRUE(smaller.contains(board->frameGeometry()));
    EXPECT_LT(board->scala(), 1.0);
    EXPECT_FALSE(board->righeSpezzate());
    expectAllOfItOnTheBoard(*board);

    // A wide room: the normal chalk.
    board->setSpazio(QRect(0, 0, 800, 800));
    QApplication::processEvents();
    EXPECT_EQ(board->scala(), 1.0);
    EXPECT_FALSE(board->righeSpezzate());
    expectAllOfItOnTheBoard(*board);
    // The next exercise keeps to the room too.
    board->setSpazio(narrow);
    board->mostraEsercizio(QStringLiteral("7+[6:3x2+(9-5)+(8-4)]"));
    QApplication::processEvents();
    EXPECT_TRUE(narrow.contains(board->frameGeometry()));
    expectAllOfItOnTheBoard(*board);
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, AfterASlipNamesTheFactThatSlipped) {
    // 224 is the working with 6+5 taken as 10: the square bracket comes to 24, plus 8 is 32, and
    // times 7 is 224.
    ASSERT_EQ(kindOf(kExercise, "224"), engine::Sbaglio::Svista);
    board->mostraPassaggi(giudizio(kExercise, "224", false));
    auto* advice = board->findChild<QLabel*>(QStringLiteral("consiglio"));
    ASSERT_NE(advice, nullptr);
    // The written advice keeps its signs; the spoken one says più, like every other name.
    EXPECT_EQ(words(advice), QStringLiteral("Attento: 6+5 fa 11, non 10."));
    EXPECT_EQ(spokenName(advice), QStringLiteral("Attento: 6 pi\u00F9 5 fa 11, non 10."));
    const auto shown = childLines();
    ASSERT_GE(shown.size(), 2U);
    EXPECT_EQ(plain(shown[1]), QStringLiteral("= 7x{[4+3x2+10+4]+8}"));
    EXPECT_TRUE(shown[1]->text().contains(QStringLiteral("underline"))) << "the slip's line";
    EXPECT_FALSE(shown[0]->text().contains(QStringLiteral("underline")));
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, AfterSwappedDigitsSaysSoWithNoWorkingOfItsOwn) {
    // 20+9 is 29, and 92 has the same two digits swapped.
    const QString exercise = QStringLiteral("20+9");
    ASSERT_EQ(kindOf(exercise, "92"), engine::Sbaglio::CifreScambiate);
    board->mostraPassaggi(giudizio(exercise, "92", false));
    auto* advice = board->findChild<QLabel*>(QStringLiteral("consiglio"));
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(words(advice), QStringLiteral("Hai scambiato due cifre: hai scritto 92, ma fa 29."));
    // The closing words are joined by a no-break space, so "29." never wraps onto a line by
    // itself.
    EXPECT_TRUE(advice->text().endsWith(QStringLiteral("fa\u00A029."))) << "never 29. alone";
    EXPECT_EQ(spokenName(advice), words(advice));
    // A swap gets no working of its own, so neither a heading nor child lines exist, and the
    // advice goes straight under the right working.
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("forse")), nullptr);
    EXPECT_TRUE(childLines().empty());
    QApplication::processEvents();
    EXPECT_GT(advice->geometry().top(), lines().back()->geometry().bottom());
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, AnUnexplainedAnswerOrARightOneShowsOnlyTheRightWorking) {
    // 98765 matches no mistake the engine knows, so only the right working and the answer given
    // are shown.
    ASSERT_EQ(kindOf(kExercise, "98765"), engine::Sbaglio::Ignoto);
    board->mostraPassaggi(giudizio(kExercise, "98765", false));
    EXPECT_TRUE(noChildWorking());
    EXPECT_EQ(lines().size(), engine::passaggi(kExercise.toStdString()).size());
    EXPECT_NE(board->findChild<QLabel*>(QStringLiteral("rispostaData")), nullptr);

    // A diagnosed wrong answer comes first, so the right answer after it has a diagnosis to wipe.
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    ASSERT_FALSE(noChildWorking());
    board->mostraPassaggi(giudizio(kExercise, "231", true));
    EXPECT_TRUE(noChildWorking()) << "a right answer wipes the last one's";
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, BeforeTheVerdictAndAfterTheNextExerciseNothingOfTheChildsWorking) {
    // Three states in a row: before the verdict, after a diagnosed wrong answer, and after the
    // next exercise.
    board->mostraEsercizio(kExercise);
    EXPECT_TRUE(noChildWorking());
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    ASSERT_FALSE(noChildWorking());
    board->mostraEsercizio(QStringLiteral("20+9"));
    EXPECT_TRUE(noChildWorking());
    ASSERT_EQ(lines().size(), 1U);
    EXPECT_TRUE(board->findChild<QLabel*>(QStringLiteral("invito"))->isVisible());
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, TheChildsWorkingIsSpokenAsWordsAndEveryNewLineIsDescribed) {
    board->mostraPassaggi(giudizio(kExercise, "259", false));
    const auto shown = childLines();
    // The seven lines of the left-to-right working, from the exercise down to 259.
    ASSERT_EQ(shown.size(), 7U);
    EXPECT_EQ(spokenName(shown[0]), kSpokenExercise);
    EXPECT_EQ(spokenName(shown[2]), QStringLiteral("uguale 7 per aperta graffa aperta quadra 7 "
                                                   "per 2 pi\u00F9 11 pi\u00F9 4 chiusa quadra "
                                                   "pi\u00F9 8 chiusa graffa"));
    EXPECT_EQ(spokenName(shown[6]), QStringLiteral("uguale 259"));
    const QRegularExpression signs(QStringLiteral("[-+x:=()\\[\\]{}<>]"));
    for (QLabel* label : shown) {
        EXPECT_FALSE(spokenName(label).contains(signs)) << spokenName(label).toStdString();
        // Every child line has a description, not only the marked one.
        EXPECT_FALSE(spokenDescription(label).isEmpty()) << label->objectName().toStdString();
    }
    for (const char* name : {"forse", "consiglio"}) {
        auto* label = board->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(spokenName(label).isEmpty()) << name;
        EXPECT_FALSE(spokenDescription(label).isEmpty()) << name;
    }
}

} // namespace

namespace {

// Before the verdict the child's lines go under the exercise, a wrong one marked with what to
// do about it, and the board keeps the focus away; a click on the box is the child asking.
// After the verdict their lines are written again, the first wrong one marked, with the rule
// it broke: seen, so no "Forse" guess.
TEST_F(LavagnaTest, TheChildsOwnLinesAreWrittenAndTheFirstWrongOneMarked) {
    // Here the child writes its own lines before the verdict, through a Lavoro on the same
    // exercise, and the board shows each line as it comes.
    board->mostraEsercizio(QStringLiteral("2x3+4"));
    sessione::Lavoro lavoro("2x3+4");
    // 2x7 is not a right step of 2x3+4, whose right one is 6+4, so the line is drawn in the
    // different colour and described as not right.
    board->mostraRiga(lavoro.scrivi("2x7"));
    QLabel* written = board->findChild<QLabel*>(QStringLiteral("scritta1"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(plain(written), QStringLiteral("= 2x7"));
    EXPECT_TRUE(written->text().contains(QColor(Lavagna::kColoreDiverso).name()));
    EXPECT_EQ(written->accessibleName(), QStringLiteral("uguale 2 per 7"));
    EXPECT_EQ(written->accessibleDescription(), QStringLiteral("Questa riga non \u00E8 giusta"));
    auto* box = board->findChild<QLineEdit*>(QStringLiteral("scriviPassaggi"));
    ASSERT_NE(box, nullptr);
    // The box's own description repeats the last line and its verdict, so a screen reader hears it
    // where the keys are.
    EXPECT_EQ(spokenDescription(box), QStringLiteral("2 per 7: Questa riga non \u00E8 giusta"));
    expectFocusStaysWithTheGame();

    // A click is the only way the box takes the focus, and scrivendo then reports that the child
    // is writing.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));
    EXPECT_TRUE(board->scrivendo());
    // Escape ends the writing and must hand the focus back to the game's answer box.
    QTest::keyClick(box, Qt::Key_Escape);
    expectFocusStaysWithTheGame();
    EXPECT_FALSE(board->scrivendo());

    // 14 is what 2x7 gives. Judged with the Lavoro, the board rewrites the child's own lines under
    // tuoi and gives tuaRiga0 the differs description, instead of a guessed "Forse" working.
    board->mostraPassaggi(sessione::giudizio("2x3+4", "14", false, lavoro));
    EXPECT_NE(board->findChild<QLabel*>(QStringLiteral("tuoi")), nullptr);
    QLabel* mine = board->findChild<QLabel*>(QStringLiteral("tuaRiga0"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->accessibleDescription(), Lavagna::kQuiDiverso);
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("forse")), nullptr);
    QLabel* advice = board->findChild<QLabel*>(QStringLiteral("consiglio"));
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(words(advice), QStringLiteral("Prima si fanno le moltiplicazioni e le divisioni, poi "
                                            "le addizioni e le sottrazioni."));
    // After the verdict the writing box is hidden; the lines stay shown but can no longer be added
    // to.
    EXPECT_FALSE(box->isVisible());
    expectFocusStaysWithTheGame();
}

} // namespace
