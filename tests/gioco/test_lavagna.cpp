// La lavagna, offscreen: the invitation before a verdict, the working after it, the focus
// left with the game, and every line spoken as words.
#include "engine/engine.h"
#include "gioco/lavagna.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QString kExercise = QStringLiteral("7x{[4+3x2+(6+5)+(8-4)]+8}");

// The board beside a stand-in for the game: a window whose answer box holds the focus.
class LavagnaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<QWidget>();
        answer = new QLineEdit(game.get());
        game->show();
        game->activateWindow();
        answer->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(game.get()));
        ASSERT_EQ(QApplication::focusWidget(), answer);
        board = std::make_unique<Lavagna>(game.get());
        board->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    }

    // The lines of the board, top to bottom.
    std::vector<QLabel*> lines() const {
        std::vector<QLabel*> found;
        for (int i = 0;; ++i) {
            auto* label = board->findChild<QLabel*>(QStringLiteral("riga%1").arg(i));
            if (label == nullptr)
                return found;
            found.push_back(label);
        }
    }

    static QString plain(const QLabel* label) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }

    static QString spokenName(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face != nullptr ? face->text(QAccessible::Name) : QString();
    }

    // Qt's offscreen platform activates every window it shows, whatever the window asks, so
    // the board may be active for a moment; it must hand the activation straight back.
    void expectFocusStaysWithTheGame() const {
        (void)QTest::qWaitFor([this] { return QApplication::focusWidget() == answer; }, 500);
        EXPECT_EQ(QApplication::focusWidget(), answer);
        EXPECT_EQ(QApplication::activeWindow(), game.get());
        for (QWidget* child : board->findChildren<QWidget*>())
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }

    std::unique_ptr<QWidget> game;
    QLineEdit* answer = nullptr;
    std::unique_ptr<Lavagna> board;
};

TEST_F(LavagnaTest, IsATopLevelBoardThatNeverTakesTheFocus) {
    EXPECT_TRUE(board->isWindow());
    EXPECT_EQ(board->objectName(), QStringLiteral("Lavagna"));
    EXPECT_EQ(board->windowTitle(), QStringLiteral("La lavagna"));
    EXPECT_TRUE(board->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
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
        EXPECT_FALSE(label->text().contains(QStringLiteral("231")));
        EXPECT_FALSE(label->text().contains(QLatin1Char('=')));
    }
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, AfterAWrongAnswerShowsTheWholeWorkingAndTheAnswerBesideTheValue) {
    board->mostraEsercizio(kExercise);
    board->mostraPassaggi(kExercise, QStringLiteral("35"), false);
    const std::vector<std::string> expected = engine::passaggi(kExercise.toStdString());
    const auto shown = lines();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QString line = QString::fromStdString(expected[i]);
        EXPECT_EQ(plain(shown[i]), i == 0 ? line : QStringLiteral("= ") + line);
    }
    EXPECT_FALSE(board->findChild<QLabel*>(QStringLiteral("invito"))->isVisible());
    EXPECT_GT(shown.back()->font().pointSizeF(), shown[1]->font().pointSizeF()) << "value big";

    auto* given = board->findChild<QLabel*>(QStringLiteral("rispostaData"));
    ASSERT_NE(given, nullptr);
    QApplication::processEvents(); // lays the new lines out
    EXPECT_TRUE(given->text().contains(QStringLiteral("35")));
    EXPECT_LT(std::abs(given->geometry().center().y() - shown.back()->geometry().center().y()),
              shown.back()->height() / 2)
        << "beside the value, on its line";
    EXPECT_GT(given->geometry().left(), shown.back()->geometry().right());
    expectFocusStaysWithTheGame();
}

TEST_F(LavagnaTest, DrawsWhatEachLineWorkedOutInTheColourOfItsBracket) {
    board->mostraPassaggi(kExercise, QStringLiteral("231"), true);
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 6U);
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
    board->mostraPassaggi(kExercise, QStringLiteral("35"), false);
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 6U);
    EXPECT_EQ(spokenName(shown[0]),
              QStringLiteral("7 per aperta graffa aperta quadra 4 pi\u00F9 3 per 2 pi\u00F9 aperta "
                             "tonda 6 pi\u00F9 5 chiusa tonda pi\u00F9 aperta tonda 8 meno 4 "
                             "chiusa tonda chiusa quadra pi\u00F9 8 chiusa graffa"));
    EXPECT_EQ(spokenName(shown[4]), QStringLiteral("uguale 7 per 33"));
    EXPECT_EQ(spokenName(shown[5]), QStringLiteral("uguale 231"));
    const QRegularExpression signs(QStringLiteral("[-+x:=()\\[\\]{}<>]"));
    for (QLabel* label : shown)
        EXPECT_FALSE(spokenName(label).contains(signs)) << spokenName(label).toStdString();
    EXPECT_EQ(spokenName(board->findChild<QLabel*>(QStringLiteral("rispostaData"))),
              QStringLiteral("Tu hai scritto 35"));
}

TEST_F(LavagnaTest, TheNextExerciseWipesTheWorkingAway) {
    board->mostraPassaggi(kExercise, QStringLiteral("35"), false);
    board->mostraEsercizio(QStringLiteral("7+[6:3x2+(9-5)+(8-4)]"));
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(plain(shown[0]), QStringLiteral("7+[6:3x2+(9-5)+(8-4)]"));
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("rispostaData")), nullptr);
    EXPECT_TRUE(board->findChild<QLabel*>(QStringLiteral("invito"))->isVisible());
}

TEST_F(LavagnaTest, ShowingItAgainLeavesTheFocusWithTheGame) {
    board->hide();
    board->mostraEsercizio(kExercise);
    board->show();
    board->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    board->mostraPassaggi(kExercise, QStringLiteral("35"), false);
    expectFocusStaysWithTheGame();
}

} // namespace

