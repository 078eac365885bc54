// What the window tells screen readers, and how it draws on a screen with two device pixels per
// point. The whole program runs at QT_SCALE_FACTOR=2 on the offscreen platform.
#include "avvioqt/caratteri.h"
#include "gioco/accessibile.h"
#include "gioco/tabella.h"
#include "gioco/tavola.h"
#include "support/fakes.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Global gtest environment that makes the one QApplication for the whole program, already scaled
// by two, before any test builds a window.
class ScaledApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        // Set before the QApplication is constructed so that the application starts with two
        // device pixels per point; the ratio check in the picture test depends on it.
        qputenv("QT_SCALE_FACTOR", "2");
        // Static because QApplication keeps referring to argc and argv for its whole life, and
        // locals would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "quorvani-desktop-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Runs only once the QApplication exists, so every window the tests build sees the
        // registered fonts.
        caratteri::registerFonts();
    }
    // Destroys the application after the last test, while Qt can still shut down in order.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialization, before main runs the tests; gtest takes ownership of
// the environment.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ScaledApplication);

// Each test gets a fresh window, so captions and descriptions changed by one test never reach
// another.
class DesktopWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { tavola_ = std::make_unique<Tavola>(fake_.world); }
    // Recursive search by object name; returns null when no child has that name or it is not a T.
    template <typename T = QWidget> T* find(const char* name) {
        return tavola_->findChild<T*>(name);
    }
    QLineEdit* answer() { return find<QLineEdit>("txtAnswer"); }
    QToolButton* next() { return find<QToolButton>("cmdNext"); }

    // Declared before tavola_, so the fake world is built first and destroyed last, outliving the
    // window made from it.
    FakeWorld fake_;
    std::unique_ptr<Tavola> tavola_;
};

// Table-driven: an empty text stays empty, a lone number is unchanged, outer spaces are dropped,
// and each sign or bracket becomes its words with single spaces between tokens.
TEST(SpokenExpression, ReadsSignsAndBracketsAsWords) {
    struct Row {
        const char* shown;
        const char* spoken;
    };
    const Row rows[] = {
        {"", ""},
        {"7", "7"},
        {"12+305", "12 pi\u00F9 305"},
        {"50*(85-3)/2", "50 per aperta tonda 85 meno 3 chiusa tonda diviso 2"},
        {"2x{3:[1+(4-2)]}", "2 per aperta graffa 3 diviso aperta quadra 1 pi\u00F9 aperta tonda 4 "
                            "meno 2 chiusa tonda chiusa quadra chiusa graffa"},
        {" 9 + 1 ", "9 pi\u00F9 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(accessibile::spokenExpression(QString::fromUtf8(row.shown)).toStdString(),
                  row.spoken);
    }
}

// A control added to the layout without words for screen readers shows up here.
TEST_F(DesktopWindowTest, EveryVisibleControlHasAnItalianNameAndDescription) {
    // The control table drives the loop, so a control listed there is checked without touching
    // this test.
    for (const tabella::Controllo& row : tabella::controlli()) {
        SCOPED_TRACE(row.name);
        QWidget* widget = find(row.name);
        // Stops this test on a missing control before the null pointer is used below.
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->accessibleName().trimmed().isEmpty());
        EXPECT_FALSE(widget->accessibleDescription().trimmed().isEmpty());
    }
    // The accessible name is checked against the exact Italian words, which differ from the
    // caption.
    EXPECT_EQ(find("cmdExit1")->accessibleName(), "Esci"); // not the caption "Exit"
    EXPECT_EQ(find("cmdNext")->accessibleName(), "Nuovo calcolo");
    EXPECT_EQ(find("txtAnswer")->accessibleName(), "Risultato");
}

// speakCaption builds "prefix: caption" from the label's current text; with an empty caption only
// the prefix is left, as in the lblMessage row giving "Esito".
TEST_F(DesktopWindowTest, ValueLabelsAreNamedWithTheirValue) {
    struct Row {
        const char* control;
        const char* caption;
        const char* name;
    };
    const Row rows[] = {
        {"lblScore", "3", "Risposte esatte: 3"},
        {"lblScore1", "12", "Risposte errate: 12"},
        {"lblScore2", "15", "Risposte totali: 15"},
        {"lblconto", "00:14:59", "Tempo restante: 00:14:59"},
        {"lblMessage", "Sbagliato!! 42", "Esito: Sbagliato!! 42"},
        {"lblMessage", "", "Esito"},
        {"lblnome1", "Anna", "Sfidante: Anna"},
        {"lblnome", "Marco", "Nome del record: Marco"},
        {"lblpunti", "27", "Punti del record: 27"},
        {"Label2", "3x[2+1]", "Espressione: 3x[2+1]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.control) + " " + row.caption);
        auto* label = find<QLabel>(row.control);
        // The text is set before speakCaption so that the name is built from the new caption.
        label->setText(QString::fromUtf8(row.caption));
        accessibile::speakCaption(label);
        EXPECT_EQ(label->accessibleName().toStdString(), row.name);
    }
    // A label with fixed words keeps its name whatever its text.
    auto* fixed = find<QLabel>("Label6");
    // Read first so the comparison shows speakCaption left a fixed-word label untouched.
    const QString before = fixed->accessibleName();
    accessibile::speakCaption(fixed);
    EXPECT_EQ(fixed->accessibleName(), before);
}

TEST_F(DesktopWindowTest, ExerciseAndVerdictGoToTheControlsThatTakeTheFocus) {
    // With an empty verdict the answer field carries the spoken exercise as a question, and the
    // next button keeps a fixed hint.
    accessibile::announce(answer(), next(), "2x(3+1)", "");
    EXPECT_EQ(answer()->accessibleDescription(),
              "Quanto fa 2 per aperta tonda 3 pi\u00F9 1 chiusa tonda? Scrivi il risultato e "
              "premi Invio");
    EXPECT_EQ(next()->accessibleDescription(), "Passa alla prossima espressione");

    // A verdict goes to the next button, followed by the instruction to press Enter.
    accessibile::announce(answer(), next(), "2x(3+1)",
                          QString::fromUtf8("Esatto, \u00E8 incredibile!!!"));
    EXPECT_EQ(next()->accessibleDescription(),
              QString::fromUtf8("Esatto, \u00E8 incredibile!!! Premi Invio per un nuovo calcolo."));

    // The verdict's trailing space is not doubled: "Sbagliato!! 1 " becomes "Sbagliato!! 1 Premi
    // ...", and "5:5" is read as "5 diviso 5".
    accessibile::announce(answer(), next(), "5:5", "Sbagliato!! 1 ");
    EXPECT_EQ(next()->accessibleDescription(), "Sbagliato!! 1 Premi Invio per un nuovo calcolo.");
    EXPECT_EQ(answer()->accessibleDescription(),
              "Quanto fa 5 diviso 5? Scrivi il risultato e premi Invio");
}

// At two device pixels per point the pictures come from their "@2x" twins, not enlarged.
TEST_F(DesktopWindowTest, PicturesAreDrawnFromTheirDoubleSizeTwinsOnAScaledScreen) {
    // Without the factor of two the pixel comparisons below would prove nothing.
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    // Both sides are converted to one pixel format so that equality compares pixels in the same
    // layout.
    const QImage stopwatch2x =
        QImage(":/pictures/stopwatch@2x.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(stopwatch2x.isNull());
    const QPixmap shown = find<QLabel>("Image1")->pixmap();
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), stopwatch2x);

    struct Row {
        const char* button;
        const char* twin;
    };
    for (const Row& row : {Row{"cmdNext", ":/pictures/next-disabled@2x.png"},
                           Row{"cmdExit1", ":/pictures/exit@2x.png"}}) {
        SCOPED_TRACE(row.button);
        auto* button = find<QToolButton>(row.button);
        // The mode follows the button's state, so cmdNext, compared with its disabled twin, must
        // be disabled in a fresh window.
        const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // Asking for the pixmap at ratio 2.0 yields the double-size rendition; equality with the
        // twin shows it is not an enlarged single-size picture.
        const QImage drawn = button->icon()
                                 .pixmap(button->iconSize(), 2.0, mode)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage twin = QImage(row.twin).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(twin.isNull());
        EXPECT_EQ(drawn, twin);
    }
}

// A bitmap face cannot grow with the screen: on a scaled screen every control uses a scalable one.
TEST_F(DesktopWindowTest, NoBitmapFaceOnAScaledScreen) {
    for (const tabella::Controllo& row : tabella::controlli()) {
        SCOPED_TRACE(row.name);
        // QFontInfo reports the face actually matched, not the one requested, so a fallback to the
        // bitmap face is caught.
        EXPECT_NE(QFontInfo(find(row.name)->font()).family(), "MS Sans Serif");
    }
}

} // namespace
