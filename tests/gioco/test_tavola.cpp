// The window offscreen, driven as a player would: keys, clicks, menu, ticks.
#include "engine/engine.h"
#include "gioco/lavagna.h"
#include "gioco/programma.h"
#include "gioco/tabella.h"
#include "gioco/tavola.h"
#include "scuola/impostazioni.h"
#include "storico/invii.h"
#include "storico/letture.h"
#include "support/fakes.h"
#include "support/files.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kTitle = "Gioca con le quorvani";
// The printing module as the build makes it, and its file name, as the game looks for it.
const QString kCartellaStampa = QStringLiteral(QUORVANI_STAMPA_DIR);
const QString kModuloStampa = QStringLiteral(QUORVANI_STAMPA_FILE);

using support::readFile;

// True when this process has a file whose path holds `nome` mapped into its memory.
bool mappato(const QString& nome) {
    std::ifstream maps("/proc/self/maps");
    std::string riga;
    while (std::getline(maps, riga))
        if (QString::fromUtf8(riga).contains(nome))
            return true;
    return false;
}

class TavolaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // Every game starts from the default settings unless a test writes its own.
        QSettings(scuola::fileImpostazioni(), QSettings::NativeFormat).clear();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvani", "quorvani").clear();
    }

    // Loads the window, shows it and lets its activation make the first exercise.
    // The program finds the printing module in `cartelle`, the build's unless told otherwise.
    Tavola& startGame(const scuola::Ritocchi& ritocchi = {},
                      const QStringList& cartelle = {kCartellaStampa}) {
        programma_ = std::make_unique<Programma>(world_, ritocchi, cartelle);
        programma_->start();
        Tavola* t = programma_->tavola();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(t));
        t->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(t));
        QCoreApplication::processEvents();
        return *t;
    }

    template <typename T> T* find(const char* name) {
        return programma_->tavola()->findChild<T*>(name);
    }
    QString caption(const char* label) { return find<QLabel>(label)->text(); }
    QLineEdit* answer() { return find<QLineEdit>("txtAnswer"); }
    QToolButton* next() { return find<QToolButton>("cmdNext"); }

    void type(const QString& keys) { QTest::keyClicks(answer(), keys); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    QString rightAnswer() { return QString::number(programma_->tavola()->partita().risultato()); }
    QString wrongAnswer() {
        return QString::number((programma_->tavola()->partita().risultato() + 1) % 10000);
    }

    std::filesystem::path recordDir() const {
        return std::filesystem::path(home_.path().toStdString()) / "quorvani";
    }

    FakeWorld fake_;
    QTemporaryDir& home_ = fake_.home;
    FakeDialogs& dialogs_ = fake_.dialogs;
    FakePointer& pointer_ = fake_.pointer;
    FakeSounds& sounds_ = fake_.sounds;
    FakeEnding& ending_ = fake_.ending;
    World& world_ = fake_.world;
    std::unique_ptr<Programma> programma_;
};

TEST_F(TavolaTest, StartUpAsksGreetsSetsTheClockAndReadsTheRecordBeforeAnyExercise) {
    programma_ = std::make_unique<Programma>(world_);
    programma_->start();
    Tavola* t = programma_->tavola();

    EXPECT_EQ(dialogs_.log,
              QStringList({"input:" + kTitle + ":Come ti chiami?",
                           "box:" + kTitle + ": Sole vediamo se sei un vero campione  "}));
    EXPECT_EQ(pointer_.log, QStringList({"install"}));
    EXPECT_EQ(caption("lblnome1"), "Sole");
    EXPECT_EQ(caption("lblconto"), "00:15:00");
    EXPECT_EQ(find<QLabel>("Image1")->accessibleDescription(), "La partita dura quindici minuti");
    EXPECT_TRUE(t->Timer1()->isActive());
    EXPECT_EQ(t->Timer1()->interval(), 1000);
    // First run: both record files created empty, the record shows blank.
    EXPECT_EQ(t->dirsistema(), recordDir().string() + "/");
    EXPECT_TRUE(std::filesystem::exists(recordDir() / "qorv.txt"));
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "qorv.txt"), 0u);
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "nomqorv.txt"), 0u);
    EXPECT_EQ(caption("lblpunti"), "");
    EXPECT_EQ(caption("lblnome"), "");
    // The start-up itself makes no exercise: the window's activation does, once.
    EXPECT_EQ(caption("Label2"), "50*(85-(3*5)-(2+(2+1)))");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    QCoreApplication::processEvents();
    const QString first = caption("Label2");
    EXPECT_NE(first, "50*(85-(3*5)-(2+(2+1)))");
    EXPECT_EQ(first.toStdString(), t->partita().Label2());
    t->hide();
    t->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(caption("Label2"), first);
    EXPECT_EQ(t->windowTitle(), "Giocare con le quorvani");
}

TEST_F(TavolaTest, NamesAreTakenAsTyped) {
    const std::vector<std::pair<QString, QString>> rows = {
        {"", "  vediamo se sei un vero campione  "},
        {"  Ada ", "   Ada  vediamo se sei un vero campione  "},
    };
    for (const auto& [name, greeting] : rows) {
        SCOPED_TRACE(name.toStdString());
        dialogs_.log.clear();
        dialogs_.names = {name};
        programma_ = std::make_unique<Programma>(world_);
        programma_->start();
        EXPECT_EQ(dialogs_.log.value(1), "box:" + kTitle + ":" + greeting);
        EXPECT_EQ(caption("lblnome1"), name);
    }
}

TEST_F(TavolaTest, ExerciseWaitsForItsAnswer) {
    Tavola& t = startGame();
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_TRUE(answer()->text().isEmpty());
    EXPECT_TRUE(answer()->hasFocus());
    EXPECT_EQ(caption("lblMessage"), "");
    EXPECT_EQ(t.partita().risultato(), game::risultatoFromText(engine::risolvi(
                                           engine::formaCalcolabile(t.partita().Label2()))));
}

TEST_F(TavolaTest, KeyFilterKeepsDigitsAndBackspaceOnly) {
    startGame();
    type("4a -.,x2");
    EXPECT_EQ(answer()->text(), "42");
    QTest::keyClick(answer(), Qt::Key_Backspace);
    EXPECT_EQ(answer()->text(), "4");
    type("12345");
    EXPECT_EQ(answer()->text(), "4123") << "the box takes four characters at most";
    QTest::keyClick(answer(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(answer()->text(), "4123");
}

TEST_F(TavolaTest, VerdictsCountShowAndSound) {
    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    EXPECT_EQ(caption("lblMessage"), "Esatto, è incredibile!!!");
    EXPECT_EQ(caption("lblScore"), "1");
    EXPECT_EQ(caption("lblScore1"), "0");
    EXPECT_EQ(caption("lblScore2"), "1");
    ASSERT_EQ(sounds_.played.size(), 1u);
    EXPECT_TRUE(sounds_.played[0] == "a.wav" || sounds_.played[0] == "aok.wav");
    EXPECT_TRUE(next()->isEnabled());
    EXPECT_TRUE(next()->hasFocus());
    EXPECT_EQ(answer()->text(), rightAnswer()) << "the answer stays until the next exercise";

    // Enter on the focused button brings the next exercise.
    enter(next());
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_EQ(caption("lblMessage"), "");
    EXPECT_TRUE(answer()->text().isEmpty());

    const QString expected = QString::number(t.partita().risultato());
    type(wrongAnswer());
    enter(answer());
    EXPECT_EQ(caption("lblMessage"), "Sbagliato!! " + expected);
    EXPECT_EQ(caption("lblScore"), "1");
    EXPECT_EQ(caption("lblScore1"), "1");
    EXPECT_EQ(caption("lblScore2"), "2");
    ASSERT_EQ(sounds_.played.size(), 2u);
    EXPECT_TRUE(sounds_.played[1] == "c.wav" || sounds_.played[1] == "e.wav");

    // A click works as well as Enter; an empty box is judged as 0.
    QTest::mouseClick(next(), Qt::LeftButton);
    EXPECT_FALSE(next()->isEnabled());
    enter(answer());
    EXPECT_EQ(caption("lblScore2"), "3");
}

TEST_F(TavolaTest, EnterInTheAnswerBoxAfterAVerdictAsksForTheNextExercise) {
    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    answer()->setFocus();
    enter(answer());
    EXPECT_EQ(caption("lblScore2"), "1") << "the same exercise was judged twice";
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_TRUE(answer()->text().isEmpty());
    EXPECT_EQ(t.partita().Label2(), caption("Label2").toStdString());
}

TEST_F(TavolaTest, CountdownEndsTheGameThroughTheLeaving) {
    Tavola& t = startGame();
    const std::vector<std::pair<int, QString>> marks = {
        {1, "00:14:59"}, {60, "00:14:00"}, {61, "00:13:59"}, {900, "00:00:00"}};
    int done = 0;
    for (const auto& [tick, text] : marks) {
        for (; done < tick; ++done)
            t.tick();
        EXPECT_EQ(caption("lblconto"), text) << "tick " << tick;
    }
    EXPECT_EQ(t.partita().secondiRestanti(), 0);
    EXPECT_EQ(ending_.calls, 0);
    dialogs_.log.clear();
    t.tick(); // the 901st
    EXPECT_EQ(dialogs_.log, QStringList({"box:" + kTitle + ":Ciao a presto...Data 15/03/2002"}));
    EXPECT_EQ(ending_.calls, 1);
    EXPECT_FALSE(t.Timer1()->isActive());
    t.tick(); // a tick that still came is not a second leaving
    EXPECT_EQ(ending_.calls, 1);
}

TEST_F(TavolaTest, LeavingWithANewRecordSavesAndConfirms) {
    std::filesystem::create_directories(recordDir());
    std::ofstream(recordDir() / "qorv.txt", std::ios::binary) << "0\r\n";
    std::ofstream(recordDir() / "nomqorv.txt", std::ios::binary) << "Luca\r\n";
    startGame();
    EXPECT_EQ(caption("lblpunti"), "0\r\n");
    EXPECT_EQ(caption("lblnome"), "Luca\r\n");
    type(rightAnswer());
    enter(answer());
    dialogs_.log.clear();
    // Alt+X is the button's access key; Qt delivers it as a click.
    QToolButton* exit = find<QToolButton>("cmdExit1");
    EXPECT_EQ(exit->shortcut(), QKeySequence("Alt+X"));
    EXPECT_EQ(next()->shortcut(), QKeySequence("Alt+N"));
    exit->animateClick();
    QTest::qWait(200);
    EXPECT_EQ(
        dialogs_.log,
        QStringList({"box:" + kTitle + ":Ciao a presto...Data 15/03/2002",
                     "box:" + kTitle + ":Ok ho registrato il tuo record, C A M P I O N E\""}));
    EXPECT_EQ(ending_.calls, 1);
    EXPECT_EQ(readFile(recordDir() / "qorv.txt"), "1\r\n");
    EXPECT_EQ(readFile(recordDir() / "nomqorv.txt"), "Sole\r\n");
}

TEST_F(TavolaTest, TheRecordIsKeptBeforeAnyBoxOfTheLeavingOpens) {
    // A shutdown or a logout ends the process while a box is open: whatever box that is, the
    // record must already be on disk as OK would leave it.
    std::filesystem::create_directories(recordDir());
    std::ofstream(recordDir() / "qorv.txt", std::ios::binary) << "0\r\n";
    std::ofstream(recordDir() / "nomqorv.txt", std::ios::binary) << "Luca\r\n";
    startGame();
    type(rightAnswer());
    enter(answer());
    QStringList onDisk;
    dialogs_.onBox = [&](const QString&) {
        onDisk << QString::fromUtf8(readFile(recordDir() / "qorv.txt") + "|" +
                                    readFile(recordDir() / "nomqorv.txt"));
    };
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(onDisk, QStringList({"1\r\n|Sole\r\n", "1\r\n|Sole\r\n"}));
}

TEST_F(TavolaTest, LeavingWithoutARecordWritesNothing) {
    startGame();
    dialogs_.log.clear();
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(dialogs_.log, QStringList({"box:" + kTitle + ":Ciao a presto...Data 15/03/2002"}));
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "qorv.txt"), 0u);
    EXPECT_EQ(ending_.calls, 1);
}

TEST_F(TavolaTest, AFailedSaveIsNeverReportedAsSaved) {
    startGame();
    type(rightAnswer());
    enter(answer());
    std::filesystem::remove_all(recordDir());
    std::ofstream(recordDir()) << "a file where the folder was";
    dialogs_.log.clear();
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    ASSERT_EQ(dialogs_.log.size(), 2);
    EXPECT_FALSE(dialogs_.log[1].contains("C A M P I O N E"));
    EXPECT_TRUE(dialogs_.log[1].startsWith("box:" + kTitle + ":Non sono riuscito a registrare"));
    EXPECT_EQ(ending_.calls, 1);
}

TEST_F(TavolaTest, NewGameStartsAfreshAndSavesNothing) {
    Tavola& first = startGame();
    type(rightAnswer());
    enter(answer());
    for (int i = 0; i < 5; ++i)
        first.tick();
    dialogs_.names = {"Bea"};
    dialogs_.log.clear();
    first.findChild<QAction*>("new")->trigger();
    Tavola* second = programma_->tavola();
    ASSERT_NE(second, &first);
    EXPECT_EQ(pointer_.log, QStringList({"install", "restore", "install"}));
    EXPECT_EQ(dialogs_.log.value(0), "input:" + kTitle + ":Come ti chiami?");
    EXPECT_EQ(caption("lblnome1"), "Bea");
    for (const char* score : {"lblScore", "lblScore1", "lblScore2"})
        EXPECT_EQ(caption(score), "0") << score;
    EXPECT_EQ(caption("lblMessage"), "");
    EXPECT_EQ(caption("lblconto"), "00:15:00");
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "qorv.txt"), 0u);
    EXPECT_EQ(ending_.calls, 0);
}

TEST_F(TavolaTest, ClosingTheWindowGivesThePointerBackAndSavesNothing) {
    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    dialogs_.log.clear();
    bool ended = false;
    QObject::connect(programma_.get(), &Programma::finito, [&ended] { ended = true; });
    t.close();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(dialogs_.log.isEmpty());
    EXPECT_EQ(pointer_.log, QStringList({"install", "restore"}));
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "qorv.txt"), 0u);
    EXPECT_EQ(ending_.calls, 0);
}

TEST_F(TavolaTest, CaptionFollowsTheWindowState) {
    Tavola& t = startGame();
    EXPECT_EQ(t.windowTitle(), "Giocare con le quorvani");
    t.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.windowTitle(), "Tempo restante 15:00");
    t.tick();
    EXPECT_EQ(t.windowTitle(), "Tempo restante 14:59");
    t.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.windowTitle(), "Giocare con le quorvani");
}

TEST_F(TavolaTest, ControlsStandWhereTheLayoutPutsThem) {
    EXPECT_EQ(Tavola(world_).windowTitle(), QString(103, ' ') + "Gioca con le quorvani");
    programma_ = std::make_unique<Programma>(world_);
    programma_->start();
    Tavola* t = programma_->tavola();
    EXPECT_EQ(t->centralWidget()->size(), QSize(640, 474));
    for (const tabella::Controllo& row : tabella::controlli()) {
        SCOPED_TRACE(row.name);
        auto* w = t->findChild<QWidget*>(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisibleTo(t));
        EXPECT_EQ(w->pos(), QPoint(row.left / 15, row.top / 15));
        if (!row.fits) {
            EXPECT_EQ(w->size(), QSize(row.width / 15, row.height / 15));
        }
    }
    EXPECT_EQ(find<QLineEdit>("txtAnswer")->maxLength(), 4);
    // Tab order of the controls the player reaches.
    EXPECT_EQ(next()->nextInFocusChain(), answer());
    EXPECT_EQ(answer()->nextInFocusChain(), find<QToolButton>("cmdExit1"));
    // Menu bar: Scuola (Alt+S, with copy first), then Nuovo gioco and copyr on the bar.
    const auto actions = t->menuBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "&Scuola");
    ASSERT_NE(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->menu()->actions().value(0)->objectName(), "copy");
    EXPECT_EQ(actions[1]->objectName(), "new");
    EXPECT_EQ(actions[1]->text(), "Nuovo gioco");
    EXPECT_EQ(actions[2]->objectName(), "copyr");
    EXPECT_NE(t->findChild<QAction*>("copy"), nullptr);
}

// Without its printing module the game goes on: the entry tells the teacher why there is no
// sheet, and the answer box keeps the keys.
TEST_F(TavolaTest, StampaUnaSchedaWithoutThePrintingModuleSaysWhy) {
    if (mappato(kModuloStampa))
        GTEST_SKIP() << "an earlier test of this process loaded the printing module";
    const QTemporaryDir vuota;
    ASSERT_TRUE(vuota.isValid());
    Tavola& t = startGame({}, {vuota.path()});
    dialogs_.log.clear();
    t.findChild<QAction*>("scheda")->trigger();
    EXPECT_EQ(dialogs_.log, QStringList{"box:" + kTitle +
                                        ":La stampa delle schede non è disponibile: manca il "
                                        "file quorvani-stampa.so."});
    EXPECT_FALSE(mappato(QStringLiteral("libQt6PrintSupport")));
    EXPECT_EQ(t.focusWidget(), answer());
    EXPECT_TRUE(t.Timer1()->isActive());
}

// "Scuola" > "Stampa una scheda..." opens the sheet's dialog, modal, on the level of the
// settings; once it closes the answer box has the keys again. The printing module, and Qt
// Print Support with it, is loaded only then, and kept for the next sheet.
TEST_F(TavolaTest, StampaUnaSchedaOpensOnTheSettingsLevelAndGivesTheFocusBack) {
    if (mappato(kModuloStampa))
        GTEST_SKIP() << "an earlier test of this process loaded the printing module";
    ASSERT_TRUE(scuola::salvaImpostazioni({15, generator::Livello::Secondo, true, false}));
    Tavola& t = startGame();
    QAction* scheda = t.findChild<QAction*>("scheda");
    ASSERT_NE(scheda, nullptr);
    const QList<QAction*> voci = t.scuola()->actions();
    EXPECT_EQ(voci.indexOf(scheda), voci.indexOf(t.findChild<QAction*>("informazioni")) + 1);
    EXPECT_EQ(scheda->text(), "Stampa una &scheda...");
    EXPECT_TRUE(answer()->hasFocus());
    EXPECT_FALSE(mappato(QStringLiteral("libQt6PrintSupport")));
    const auto apri = [&t, scheda] {
        QString livello;
        QTimer::singleShot(0, [&livello] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            EXPECT_EQ(modal->objectName(), "DialogoScheda");
            livello = modal->findChild<QComboBox*>("livello")->currentText();
            QTest::mouseClick(modal->findChild<QPushButton*>("chiudi"), Qt::LeftButton);
        });
        scheda->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The window keeps the answer box as its focus; the offscreen platform, unlike a
        // desktop, does not hand the activation back by itself when the dialog closes.
        EXPECT_EQ(t.focusWidget(), t.findChild<QLineEdit*>("txtAnswer"));
        return livello;
    };
    EXPECT_EQ(apri(), "Secondo: parentesi tonde e quadre");
    EXPECT_TRUE(mappato(QStringLiteral("libQt6PrintSupport")));
    EXPECT_TRUE(mappato(QDir(kCartellaStampa).filePath(kModuloStampa)));
    t.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return answer()->hasFocus(); }, 2000));
    // Each opening reads the settings anew.
    ASSERT_TRUE(scuola::salvaImpostazioni({15, generator::Livello::Terzo, true, false}));
    EXPECT_EQ(apri(), "Terzo: parentesi tonde, quadre e graffe");
    EXPECT_EQ(dialogs_.log.filter("box:").size(), 1); // the greeting only
}

TEST_F(TavolaTest, FittingLabelsGrowRightKeepingTheirCorner) {
    startGame();
    type(wrongAnswer());
    enter(answer());
    QLabel* message = find<QLabel>("lblMessage");
    EXPECT_EQ(message->pos(), QPoint(4995 / 15, 2280 / 15));
    EXPECT_EQ(message->size(), message->sizeHint());
    EXPECT_GT(message->width(), 1 + 4995 % 15) << "still the design width";
}

TEST_F(TavolaTest, ALongVerdictStaysInsideTheWindow) {
    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    QLabel* message = find<QLabel>("lblMessage");
    EXPECT_EQ(message->text(), "Esatto, è incredibile!!!");
    EXPECT_EQ(message->pos(), QPoint(4995 / 15, 2280 / 15));
    EXPECT_LE(message->geometry().right(), t.centralWidget()->width());
    EXPECT_EQ(message->size(), message->sizeHint());
}

// Whatever brings text into the answer box, it holds nothing but up to four digits: keys with
// Alt that are no access key, a dead key's or an input method's character, and the pastes
// that no key event shows (Shift+Insert, the middle button and the context menu all paste).
TEST_F(TavolaTest, OnlyDigitsReachTheAnswerBoxWhateverThePath) {
    startGame();
    QLineEdit* box = answer();
    type("4");
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Minus, Qt::Key_N})
        QTest::keyClick(box, key, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_Eacute, Qt::NoModifier);
    EXPECT_EQ(box->text(), "4");

    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("\u00E9"));
    QCoreApplication::sendEvent(box, &composed);
    EXPECT_EQ(box->text(), "4") << "a dead key or an input method";
    QInputMethodEvent digit;
    digit.setCommitString("2");
    QCoreApplication::sendEvent(box, &digit);
    EXPECT_EQ(box->text(), "42") << "an input method may still type digits";

    for (const char* pasted : {"ab", "3-", " 5", "1.5", "\u0663"}) {
        QApplication::clipboard()->setText(QString::fromUtf8(pasted));
        box->paste();
        EXPECT_EQ(box->text(), "42") << pasted;
    }
    QApplication::clipboard()->setText("17");
    box->paste();
    EXPECT_EQ(box->text(), "4217");
    box->insert("9");
    EXPECT_EQ(box->text(), "4217") << "four characters at most";
}

// Enter presses the focused button: Tab from the answer box reaches the exit button, and
// Return or the keypad's Enter there leaves the game as a click does.
TEST_F(TavolaTest, EnterOnTheFocusedExitButtonLeaves) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        FakeWorld fake;
        Programma programma(fake.world);
        programma.start();
        Tavola* t = programma.tavola();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
        t->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t));
        QCoreApplication::processEvents();
        auto* box = t->findChild<QLineEdit*>("txtAnswer");
        auto* exit = t->findChild<QToolButton*>("cmdExit1");
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_TRUE(exit->hasFocus());
        fake.dialogs.log.clear();
        QTest::keyClick(exit, key);
        EXPECT_EQ(fake.dialogs.log,
                  QStringList({"box:" + kTitle + ":Ciao a presto...Data 15/03/2002"}));
        EXPECT_EQ(fake.ending.calls, 1);
    }
}

// What the leaving saves comes from the game and from the record read at the start, never
// from what the labels happen to show.
TEST_F(TavolaTest, TheSaveTrustsTheGameNotTheLabels) {
    std::filesystem::create_directories(recordDir());
    std::ofstream(recordDir() / "qorv.txt", std::ios::binary) << "5\r\n";
    std::ofstream(recordDir() / "nomqorv.txt", std::ios::binary) << "Ugo\r\n";
    startGame();
    type(rightAnswer());
    enter(answer());
    find<QLabel>("lblpunti")->setText("0");
    find<QLabel>("lblScore")->setText("99");
    find<QLabel>("lblnome1")->setText("Intruso");
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(ending_.calls, 1);
    EXPECT_EQ(readFile(recordDir() / "qorv.txt"), "5\r\n");
    EXPECT_EQ(readFile(recordDir() / "nomqorv.txt"), "Ugo\r\n");
}

// Ctrl+L, which the answer box's key filter would drop, opens and closes la lavagna from the
// menu's shortcut: beside the game, never over it, and with the focus left where it was.
TEST_F(TavolaTest, CtrlLOpensLaLavagnaBesideTheGameAndItIsRememberedNextTime) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvani", "quorvani").clear();
    Tavola& t = startGame();
    QTest::keyClick(answer(), Qt::Key_L, Qt::ControlModifier);
    Lavagna* lavagna = programma_->lavagna();
    ASSERT_NE(lavagna, nullptr);
    EXPECT_TRUE(lavagna->isVisible());
    // The offscreen platform activates every window it shows; la lavagna hands it back.
    EXPECT_TRUE(QTest::qWaitFor([this] { return answer()->hasFocus(); }, 2000));
    EXPECT_EQ(answer()->text(), "");
    // On the screen and beside the game always, on the offscreen platform's small screen
    // too (800x600), where no side has room for its normal size; the game is not moved.
    const QRect room = t.screen()->availableGeometry();
    const QRect game = t.frameGeometry();
    EXPECT_TRUE(room.contains(lavagna->frameGeometry()));
    EXPECT_FALSE(lavagna->frameGeometry().intersects(game));
    EXPECT_NE(lavagna->findChild<QLabel*>("invito"), nullptr) << "before the verdict";

    type(wrongAnswer());
    enter(answer());
    EXPECT_TRUE(QTest::qWaitFor([this] { return next()->hasFocus(); }, 2000));
    EXPECT_NE(lavagna->findChild<QLabel*>("riga1"), nullptr) << "the working after it";
    QApplication::processEvents();
    const QRect frame = lavagna->frameGeometry();
    EXPECT_TRUE(room.contains(frame))
        << "la lavagna at " << frame.x() << "," << frame.y() << ", " << frame.width() << "x"
        << frame.height() << ", its chalk at " << lavagna->scala();
    EXPECT_FALSE(lavagna->frameGeometry().intersects(t.frameGeometry()));
    EXPECT_EQ(t.frameGeometry(), game) << "the game stays where it was";
    // All it writes lies on the board.
    for (QLabel* label : lavagna->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_TRUE(lavagna->rect().contains(label->geometry()))
                << label->objectName().toStdString();
        }
    }

    // A new game, or the next start, opens it again.
    programma_.reset();
    fake_.dialogs.names = {"Sole"};
    startGame();
    ASSERT_NE(programma_->lavagna(), nullptr);
    EXPECT_TRUE(programma_->lavagna()->isVisible());
    QTest::keyClick(answer(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(programma_->lavagna()->isVisible());
    programma_.reset();
    fake_.dialogs.names = {"Sole"};
    startGame();
    EXPECT_EQ(programma_->lavagna(), nullptr) << "closed last time, so not opened";
}

// The settings a teacher saves hold from the next game: a game of another length counts down
// from it, shows the best game of its own board, never writes the record files, and is kept
// in the history like every game that ends by Exit or by the clock.
TEST_F(TavolaTest, AShorterGameCountsItsOwnTimeAndLeavesTheRecordFilesAlone) {
    std::filesystem::create_directories(recordDir());
    std::ofstream(recordDir() / "qorv.txt", std::ios::binary) << "0\r\n";
    std::ofstream(recordDir() / "nomqorv.txt", std::ios::binary) << "Luca\r\n";
    game::Impostazioni cinque;
    cinque.durata = 5;
    ASSERT_TRUE(scuola::salvaImpostazioni(cinque));
    Tavola& t = startGame();
    EXPECT_EQ(caption("lblconto"), "00:05:00");
    // The stopwatch says so to a screen reader too.
    EXPECT_EQ(find<QLabel>("Image1")->accessibleDescription(), "La partita dura cinque minuti");
    EXPECT_EQ(caption("lblpunti"), "") << "no game of five minutes was played yet";
    EXPECT_EQ(caption("lblnome"), "");
    type(rightAnswer());
    enter(answer());
    dialogs_.log.clear();
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(dialogs_.log, QStringList({"box:" + kTitle + ":Ciao a presto...Data 15/03/2002"}));
    EXPECT_EQ(ending_.calls, 1);
    EXPECT_EQ(readFile(recordDir() / "qorv.txt"), "0\r\n");
    EXPECT_EQ(readFile(recordDir() / "nomqorv.txt"), "Luca\r\n");
    (void)t;

    storico::Letture history = storico::Letture::apri(recordDir().string() + "/");
    ASSERT_TRUE(history.pronto()) << history.errore();
    const auto best = history.classifica(5, 3);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].nome, "Sole");
    EXPECT_EQ(best[0].esatte, 1);
    EXPECT_TRUE(history.classifica(15, 3).empty());

    // The next game of five minutes shows that game as the one to beat.
    fake_.dialogs.names = {"Bea"};
    startGame();
    EXPECT_EQ(caption("lblpunti"), "1");
    EXPECT_EQ(caption("lblnome"), "Sole");
}

// The command lines of the processes that name `word`.
std::vector<std::string> processesNaming(const std::string& word) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string cmdline = readFile(e.path() / "cmdline");
        if (cmdline.find(word) != std::string::npos && cmdline.find("invia") != std::string::npos)
            out.push_back(cmdline);
    }
    return out;
}

// With a class configured and its server hung (a socket that takes connections and never
// answers), the game ends as quickly as without one: the game is kept on this computer, and
// the worker runs quorvani-classe, which gives up within its time and leaves the game pending.
TEST_F(TavolaTest, TheEndOfAGameNeverWaitsForTheClassServer) {
    QTemporaryDir scuola;
    ASSERT_TRUE(scuola.isValid());
    const std::string dir = scuola.path().toStdString();
    const int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir + "/.s.PGSQL.5432";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(hung, 8), 0);
    std::filesystem::create_directories(dir + "/xdg/quorvani");
    std::ofstream(dir + "/xdg/quorvani/quorvani.conf") << "[classe]\nservizio=scuola\nclasse=4B\n";
    std::ofstream(dir + "/pg_service.conf")
        << "[scuola]\nhost=" << dir << "\nport=5432\ndbname=quorvani\nuser=pc\npassword=x\n";
    ::setenv("XDG_CONFIG_DIRS", (dir + "/xdg").c_str(), 1);
    ::setenv("PGSERVICEFILE", (dir + "/pg_service.conf").c_str(), 1);

    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(find<QToolButton>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(ending_.calls, 1);
    EXPECT_LT(clock.elapsed(), 1000);
    const std::string data = t.dirsistema();
    storico::Letture history = storico::Letture::apri(data);
    ASSERT_EQ(history.andamento("sole").size(), 1u);
    // The sender is running, waiting for the server.
    for (int i = 0; i < 100 && processesNaming(data).empty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(processesNaming(data).size(), 1u);
    for (int i = 0; i < 500 && !processesNaming(data).empty(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(processesNaming(data).empty()) << "the sender did not give up in time";
    EXPECT_EQ(storico::Coda::apri(data).invii("scuola").inAttesa, 1);
    ::close(hung);
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("PGSERVICEFILE");
}

// A game left by "Nuovo gioco" or by closing the window keeps no score, in the history too.
TEST_F(TavolaTest, OnlyAGameThatEndsIsKeptInTheHistory) {
    Tavola& t = startGame();
    type(rightAnswer());
    enter(answer());
    fake_.dialogs.names = {"Bea"};
    t.findChild<QAction*>("new")->trigger();
    QCoreApplication::processEvents();
    programma_->tavola()->close();
    storico::Letture history = storico::Letture::apri(recordDir().string() + "/");
    ASSERT_TRUE(history.pronto()) << history.errore();
    EXPECT_TRUE(history.giocatori().empty());
}

// The level decides the brackets, the sound switch the sounds, and the command line's choices
// hold for this run over the settings file.
TEST_F(TavolaTest, LevelSoundsAndTheCommandLineShapeTheGame) {
    game::Impostazioni secondo;
    secondo.livello = generator::Livello::Secondo;
    secondo.suoni = false;
    ASSERT_TRUE(scuola::salvaImpostazioni(secondo));
    scuola::Ritocchi primo;
    primo.livello = generator::Livello::Primo;
    primo.durata = 10;
    startGame(primo);
    EXPECT_EQ(caption("lblconto"), "00:10:00");
    for (int i = 0; i < 40; ++i) {
        const QString shown = caption("Label2");
        EXPECT_FALSE(shown.contains('[') || shown.contains('{')) << shown.toStdString();
        type(wrongAnswer());
        enter(answer());
        enter(next());
    }
    EXPECT_TRUE(sounds_.played.empty()) << "sounds are off in the settings file";
    EXPECT_EQ(scuola::caricaImpostazioni(), secondo) << "the command line writes no setting";
}

// The child's own working: F2 puts the keys in la lavagna's line box (never by itself), each
// line gets its verdict there, Esc gives the keys back, and a line of one number is the
// answer, judged exactly as if typed in the answer box.
TEST_F(TavolaTest, F2LetsTheChildWriteTheWorkingOnLaLavagnaLineByLine) {
    Tavola& t = startGame();
    const std::vector<std::string> giusti = engine::passaggi(t.partita().Label2());
    ASSERT_GE(giusti.size(), 3u);
    QTest::keyClick(answer(), Qt::Key_F2);
    Lavagna* lavagna = programma_->lavagna();
    ASSERT_NE(lavagna, nullptr);
    EXPECT_TRUE(lavagna->isVisible());
    auto* box = lavagna->findChild<QLineEdit*>("scriviPassaggi");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->accessibleName(), "Scrivi tu i passaggi");
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));
    auto* message = lavagna->findChild<QLabel*>("messaggioRiga");
    ASSERT_NE(message, nullptr);

    QTest::keyClicks(box, "3+(");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(message->text(), "Non riesco a leggere questa riga");
    EXPECT_EQ(lavagna->findChild<QLabel*>("scritta1"), nullptr) << "nothing written";
    QTest::keyClicks(box, QString::fromStdString(giusti[1]));
    QTest::keyClick(box, Qt::Key_Return);
    auto* written = lavagna->findChild<QLabel*>("scritta1");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->accessibleDescription(), "Giusta");
    EXPECT_TRUE(message->isHidden());
    EXPECT_TRUE(box->text().isEmpty());

    // Esc: back to the answer box, the game untouched; F2 again, back to the working.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return answer()->hasFocus(); }, 2000));
    EXPECT_EQ(lavagna->findChild<QLabel*>("scritta1"), written);
    QTest::keyClick(answer(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));

    // A wrong value: only "not right" while the clock runs, and it is the answer.
    const int before = t.partita().errate();
    const std::size_t sounds = sounds_.played.size();
    QTest::keyClicks(box, "= " + wrongAnswer());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(message->text(), "Questa riga non è giusta");
    EXPECT_EQ(answer()->text(), wrongAnswer());
    EXPECT_EQ(t.partita().errate(), before + 1);
    EXPECT_TRUE(caption("lblMessage").startsWith("Sbagliato!! "));
    EXPECT_EQ(sounds_.played.size(), sounds + 1) << "the verdict's sound";
    EXPECT_TRUE(QTest::qWaitFor([this] { return next()->hasFocus(); }, 2000))
        << "the keys go back to the game with the verdict";
    ASSERT_EQ(t.sessione().risposte().size(), 1u);
    EXPECT_EQ(t.sessione().risposte()[0].passaggi,
              (std::vector<std::string>{giusti[1], "= " + wrongAnswer().toStdString()}));
    // After the verdict the board writes the child's lines under the right working.
    EXPECT_NE(lavagna->findChild<QLabel*>("tuoi"), nullptr);
    EXPECT_NE(lavagna->findChild<QLabel*>("tuaRiga1"), nullptr);
    EXPECT_FALSE(box->isVisible());
}

// The path from the menu, through its real window: a step chosen with the keys is played
// without a clock and never touches the record; "Primo passo" (F3) writes the first line on
// la lavagna and that answer counts as helped; "Basta così" keeps the session and shows the
// steps again with the step's progress; closed, the program ends.
TEST_F(TavolaTest, ThePathFromTheMenuPlaysAStepWithoutAClockAndComesBackToTheSteps) {
    startGame();
    bool ended = false;
    QObject::connect(programma_.get(), &Programma::finito, [&ended] { ended = true; });
    const auto chooseStep = [](int row, QString* seen) {
        QTimer::singleShot(0, [row, seen] {
            auto* path = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->windowTitle(), "Il percorso");
            auto* steps = path->findChild<QListWidget*>("tappe");
            ASSERT_NE(steps, nullptr);
            ASSERT_EQ(steps->count(), 7);
            // What the path says of step 3.
            if (seen)
                *seen = steps->item(2)->text();
            if (row < 0) {
                QTest::keyClick(steps, Qt::Key_Escape);
                return;
            }
            QTest::keyClick(steps, Qt::Key_Home);
            for (int i = 0; i < row; ++i)
                QTest::keyClick(steps, Qt::Key_Down);
            QTest::keyClick(steps, Qt::Key_Return);
        });
    };
    QString first;
    chooseStep(2, &first);
    programma_->tavola()->findChild<QAction*>("percorso")->trigger();
    EXPECT_TRUE(first.contains("Tappa 3")) << first.toStdString();
    EXPECT_TRUE(first.contains("da cominciare")) << first.toStdString();
    Tavola* t = programma_->tavola();
    ASSERT_NE(t->sessione().piano(), nullptr);
    EXPECT_EQ(t->sessione().piano()->tappa(), 3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([t] { return !t->partita().Label2().empty(); }, 2000));
    EXPECT_EQ(caption("lblconto"), "senza limite");
    EXPECT_TRUE(t->windowTitle().startsWith("Il percorso")) << t->windowTitle().toStdString();

    QTest::keyClick(answer(), Qt::Key_F3);
    ASSERT_NE(programma_->lavagna(), nullptr);
    auto* step = programma_->lavagna()->findChild<QLabel*>("primoPassoRiga");
    ASSERT_NE(step, nullptr) << "the first line on la lavagna";
    EXPECT_EQ(step->accessibleDescription(), "Il primo passo");
    EXPECT_TRUE(t->sessione().aiutato());
    type(rightAnswer());
    enter(answer());
    EXPECT_TRUE(caption("lblMessage").startsWith("Esatto"));
    enter(next());
    type(rightAnswer());
    enter(answer());
    EXPECT_EQ(t->partita().esatte(), 2);
    EXPECT_EQ(t->sessione().piano()->avanzamento().contate, 1) << "the helped one not counted";

    QString after;
    chooseStep(-1, &after);
    auto* basta = t->findChild<QAction*>("bastaCosi");
    ASSERT_NE(basta, nullptr);
    basta->trigger();
    EXPECT_TRUE(after.contains("1 su 10 giuste")) << after.toStdString();
    EXPECT_TRUE(ended) << "the path closed ends the program";
    // The session is in the history with its step, and the record files are as they were.
    storico::Letture history = storico::Letture::apri(t->dirsistema());
    EXPECT_EQ(history.percorso("sole").stelle[2].finestra, "G");
    EXPECT_EQ(std::filesystem::file_size(recordDir() / "qorv.txt"), 0u);
    EXPECT_EQ(dialogs_.log.filter("Ciao a presto").size(), 0) << "no goodbye box of the timed game";
}

// With the teacher's switch on, la lavagna opens by itself after a wrong answer, and only then.
TEST_F(TavolaTest, LaLavagnaOpensByItselfAfterAnErrorWhenAskedTo) {
    game::Impostazioni dopoErrore;
    dopoErrore.lavagnaDopoErrore = true;
    ASSERT_TRUE(scuola::salvaImpostazioni(dopoErrore));
    startGame();
    type(rightAnswer());
    enter(answer());
    EXPECT_TRUE(programma_->lavagna() == nullptr || !programma_->lavagna()->isVisible());
    enter(next());
    type(wrongAnswer());
    enter(answer());
    ASSERT_NE(programma_->lavagna(), nullptr);
    EXPECT_TRUE(programma_->lavagna()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return next()->hasFocus(); }, 2000));
    // It opens on the working of the exercise just judged, not on the invitation.
    EXPECT_NE(programma_->lavagna()->findChild<QLabel*>("riga1"), nullptr);
    EXPECT_FALSE(programma_->lavagna()->findChild<QLabel*>("invito")->isVisible());
}

// A drag moves la lavagna many times a second; the settings file is written once, a moment after
// the last move, not at every step.
TEST_F(TavolaTest, MovingLaLavagnaWritesItsPlaceOnceAfterTheLastMove) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvani", "quorvani").clear();
    startGame();
    QTest::keyClick(answer(), Qt::Key_L, Qt::ControlModifier);
    Lavagna* lavagna = programma_->lavagna();
    ASSERT_NE(lavagna, nullptr);
    // What placing it on opening wrote, once its own wait is over.
    QTest::qWait(Programma::kAttesaPostoMs + 200);
    const QString file = scuola::fileImpostazioni();
    const auto writtenAt = [&file] { return QFileInfo(file).lastModified().toMSecsSinceEpoch(); };
    const auto inode = [&file] {
        struct stat st {};
        return ::stat(file.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t before = inode();
    const qint64 beforeTime = writtenAt();
    ASSERT_NE(before, ino_t{0});
    const QPoint start = lavagna->pos();
    for (int i = 1; i <= 20; ++i) {
        lavagna->move(start + QPoint(i, i));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(inode(), before) << "20 moves wrote the file";
    EXPECT_EQ(writtenAt(), beforeTime);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return inode() != before; }, Programma::kAttesaPostoMs + 2000));
    const QPoint last = lavagna->pos();
    EXPECT_EQ(scuola::archivio().value(scuola::chiave::kLavagnaPosizione).toPoint(), last);
    // A move, then the board hidden at once: the place goes with the hiding.
    lavagna->move(last + QPoint(3, 0));
    QCoreApplication::processEvents();
    QTest::keyClick(answer(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(scuola::archivio().value(scuola::chiave::kLavagnaPosizione).toPoint(),
              last + QPoint(3, 0));
}

// Opened after a verdict, la lavagna shows that exercise's working at once.
TEST_F(TavolaTest, LaLavagnaOpenedAfterAVerdictShowsItsWorking) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "quorvani", "quorvani").clear();
    startGame();
    type(wrongAnswer());
    enter(answer());
    QTest::keyClick(next(), Qt::Key_L, Qt::ControlModifier);
    Lavagna* lavagna = programma_->lavagna();
    ASSERT_NE(lavagna, nullptr);
    ASSERT_TRUE(lavagna->isVisible());
    EXPECT_NE(lavagna->findChild<QLabel*>("riga1"), nullptr);
    EXPECT_FALSE(lavagna->findChild<QLabel*>("invito")->isVisible());
    auto* given = lavagna->findChild<QLabel*>("rispostaData");
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->text().contains(wrongAnswer()));
    // Closed and opened again before the next exercise: still the working.
    QTest::keyClick(next(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(next(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(lavagna->findChild<QLabel*>("invito")->isVisible());
    // The next exercise brings the invitation back.
    enter(next());
    EXPECT_TRUE(lavagna->findChild<QLabel*>("invito")->isVisible());
}

} // namespace
