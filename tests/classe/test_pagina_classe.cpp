// The page "La classe" of the progress window, offscreen, against the class server of this
// program's own: the class board read with the PCs' login, a message in words when the
// server is down, the local pages as ever, and a window that never waits for the server.
#include "ambiente.h"
#include "game/impostazioni.h"
#include "progressi/insegnante.h"
#include "progressi/progressi.h"
#include "storico/letture.h"
#include "support/domanda.h"
#include "support/files.h"
#include "support/partite.h"
#include "support/tabelle.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Set by conServerDellaClasse in main to the running server for as long as RUN_ALL_TESTS runs, and
// null otherwise; the fixture and the tests stop, suspend and resume the server through it.
support::ServerPg* server = nullptr;

// Each test gets a fresh history folder and a system settings file naming the pc-quorvani service
// and class 4B, so the window and the helpers below all log in as the PCs.
class PaginaClasseTest : public support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(root() / "xdg/quorvani");
        support::put(root() / "xdg/quorvani/quorvani.conf",
                     "[classe]\nservizio=pc-quorvani\nclasse=4B\n");
        ::setenv("XDG_CONFIG_DIRS", (root() / "xdg").c_str(), 1);
    }
    void TearDown() override {
        // Resumes the server first, so a test that suspended it and then ended or failed does not
        // hand the next test a hung server.
        server->riprendi();
        ::unsetenv("XDG_CONFIG_DIRS");
        TempFolderTest::TearDown();
    }
    // Records one finished game in this test's history, then sends every game still waiting so the
    // board holds it; its ASSERTs end only this helper, not the test.
    void playAndSend(const std::string& nome, int esatte, const std::string& pc) {
        storico::PartitaFinita p =
            support::partita(nome, "2026-03-02 10:00:00", esatte, 1, {}, 1772445600);
        p.pc = pc;
        ASSERT_TRUE(storico::Letture::apri(cartella()).registra(p).ok);
        // The configuration comes from the settings file written in SetUp.
        const auto sent = classe::inviaInAttesa(cartella(), classe::leggiConfigurazione());
        ASSERT_FALSE(sent.errore) << sent.errore.dettaglio;
    }
    // The window over this test's history, once it has read the class board.
    std::unique_ptr<Progressi> openAndRead() {
        // The window starts its read of the class board when shown and emits classeLetta when the
        // read is done; the wait allows 10 s, and using EXPECT instead of ASSERT still returns the
        // window on a timeout.
        auto window = std::make_unique<Progressi>(QString::fromUtf8(cartella()));
        QSignalSpy read(window.get(), &Progressi::classeLetta);
        window->show();
        EXPECT_TRUE(read.wait(10000));
        return window;
    }
    QString state(Progressi& w) { return w.findChild<QLabel*>("classeStato")->text(); }
};

// Two PCs send one game each; the board orders them by correct answers, so 14 comes before 12.
TEST_F(PaginaClasseTest, TheClassBoardShowsTheBestGamesOfEveryPc) {
    playAndSend("Sole", 12, "aula-1");
    playAndSend("Zoë 🦊", 14, "aula-2");
    auto w = openAndRead();
    auto* tabs = w->findChild<QTabWidget*>("schede");
    ASSERT_EQ(tabs->count(), 3);
    // The & marks the tab's shortcut letter.
    EXPECT_EQ(tabs->tabText(2), "La cla&sse");
    EXPECT_TRUE(w->haClasse());
    EXPECT_TRUE(state(*w).startsWith("Classe 4B: le dieci partite migliori"))
        << state(*w).toStdString();
    auto* boards = w->findChild<QComboBox*>("tabelloneClasse");
    ASSERT_GE(boards->count(), 1);
    // The board shown first is the 15-minute one at level Terzo, described as the normal game.
    EXPECT_EQ(boards->currentText(),
              QStringLiteral("15 minuti, %1 (la partita normale)")
                  .arg(QString::fromUtf8(
                      std::string(game::descrizioneLivello(generator::Livello::Terzo)))));
    auto* table = w->findChild<QTableView*>("classificaClasse");
    // Columns checked: 1 the name, 2 the correct answers, 4 the PC, 5 the day of play.
    ASSERT_GE(support::righe(table), 2);
    // A name with a non-ASCII letter and an emoji must come back unchanged from the server.
    EXPECT_EQ(support::cella(table, 0, 1), QString::fromUtf8("Zoë 🦊"));
    EXPECT_EQ(support::cella(table, 0, 2), "14");
    EXPECT_EQ(support::cella(table, 0, 4), "aula-2");
    EXPECT_EQ(support::cella(table, 1, 1), "Sole");
    EXPECT_EQ(support::cella(table, 0, 5), "02/03/2026");
    EXPECT_FALSE(table->isHidden());
    // The board selector and the table both need an accessible name and description.
    for (QWidget* named : {static_cast<QWidget*>(boards), static_cast<QWidget*>(table)}) {
        EXPECT_FALSE(named->accessibleName().isEmpty());
        EXPECT_FALSE(named->accessibleDescription().isEmpty());
    }
}

// The stars of the path of the class: a row a child who played it, a sign a step; a class with
// no session of the path shows no such table.
TEST_F(PaginaClasseTest, TheClassPageShowsEachChildsStarsOfThePath) {
    playAndSend("Sole", 12, "aula-1");
    {
        auto w = openAndRead();
        // Ordinary games alone leave the stars table hidden.
        EXPECT_TRUE(w->findChild<QTableView*>("stelleClasse")->isHidden());
    }
    storico::PartitaFinita session =
        support::partita("Luna", "2026-03-02 11:00:00", 8, 0, {}, 1772449200);
    // Unlike Sole's game, this one has no duration, level 0, step 2 and stars, and only it fills
    // the stars table.
    session.durataMinuti = 0;
    session.livello = 0;
    session.tappa = 2;
    storico::StatoPercorso path;
    // Stars are set on the first two steps only.
    path.stelle[0] = percorso::dopoGuadagno({}, 20500);
    path.stelle[1] = percorso::dopoGuadagno({}, 20514);
    session.percorso = path;
    ASSERT_TRUE(storico::Letture::apri(cartella()).registra(session).ok);
    ASSERT_FALSE(classe::inviaInAttesa(cartella(), classe::leggiConfigurazione()).errore);
    auto w = openAndRead();
    auto* stars = w->findChild<QTableView*>("stelleClasse");
    ASSERT_NE(stars, nullptr);
    EXPECT_FALSE(stars->isHidden());
    EXPECT_EQ(stars->accessibleName(), "Le stelle del percorso della classe");
    ASSERT_EQ(support::righe(stars), 1);
    EXPECT_EQ(support::cella(stars, 0, 0), "Luna");
    // Seven signs: two filled stars from the two steps set above, then five hollow ones.
    EXPECT_EQ(support::cella(stars, 0, 1),
              QStringLiteral("\u2605\u2605\u2606\u2606\u2606\u2606\u2606"));
    EXPECT_EQ(support::cella(stars, 0, 2), "2 stelle");
}

TEST_F(PaginaClasseTest, ADownServerIsSaidInWordsAndTheLocalPagesStay) {
    // Luna's game is only recorded, never sent, so it is still waiting when the server comes back.
    ASSERT_TRUE(storico::Letture::apri(cartella())
                    .registra(support::partita("Luna", "2026-03-02 10:00:00", 9, 1))
                    .ok);
    // ferma stops the server before the window opens, so the window's first read fails.
    ASSERT_TRUE(server->ferma());
    QElapsedTimer clock;
    clock.start();
    auto w = openAndRead();
    EXPECT_TRUE(state(*w).contains("non si può leggere: il server non risponde"))
        << state(*w).toStdString();
    EXPECT_TRUE(state(*w).contains("partiranno da sole")) << state(*w).toStdString();
    // The class table is empty and hidden and the board selector disabled, while the local table
    // still shows Luna.
    EXPECT_EQ(w->findChild<QTableView*>("classificaClasse")->model()->rowCount(), 0);
    EXPECT_TRUE(w->findChild<QTableView*>("classificaClasse")->isHidden());
    EXPECT_FALSE(w->findChild<QComboBox*>("tabelloneClasse")->isEnabled());
    auto* local = w->findChild<QTableView*>("classifica");
    ASSERT_EQ(support::righe(local), 1);
    EXPECT_EQ(support::cella(local, 0, 1), "Luna");
    // riparti brings the same server back; its log is printed if that fails.
    ASSERT_TRUE(server->riparti()) << server->log();
    // The game kept while the server was down goes now; Aggiorna reads the board again.
    playAndSend("Luna", 9, "aula-1");
    QSignalSpy read(w.get(), &Progressi::classeLetta);
    // aggiornaClasse reads the board again on the same window, and a fresh spy waits for that
    // read.
    w->aggiornaClasse();
    ASSERT_TRUE(read.wait(10000));
    EXPECT_TRUE(state(*w).startsWith("Classe 4B: le dieci")) << state(*w).toStdString();
    EXPECT_FALSE(w->findChild<QTableView*>("classificaClasse")->isHidden());
}

TEST_F(PaginaClasseTest, TheWindowNeitherWaitsForAHungServerNorLingersWhenClosed) {
    // sospendi leaves the server without answers, and nothing the window does may wait on it.
    server->sospendi();
    QElapsedTimer clock;
    clock.start();
    auto w = std::make_unique<Progressi>(QString::fromUtf8(cartella()));
    w->show();
    // Construction and show must return within a second, with the read still under way.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(state(*w).contains("Sto leggendo")) << state(*w).toStdString();
    QTest::qWait(200);
    clock.restart();
    // Destroying the window while its read is still blocked must take under half a second.
    w.reset();
    EXPECT_LT(clock.elapsed(), 500) << "closing waited for the server";
}

// Insegnante emits fatto when each of entra, esporta and cancella has ended, so every step waits
// on it.
TEST_F(PaginaClasseTest, TheTeacherLogsInExportsTheClassAndDeletesAChildsGames) {
    playAndSend("Sole", 12, "aula-1");
    playAndSend("Luna", 10, "aula-2");
    Insegnante dialog(classe::leggiConfigurazione());
    QSignalSpy done(&dialog, &Insegnante::fatto);
    auto* message = dialog.findChild<QLabel*>("statoInsegnante");
    // A wrong password first.
    dialog.findChild<QLineEdit*>("utenteInsegnante")->setText("maestra");
    dialog.findChild<QLineEdit*>("passwordInsegnante")->setText("sbagliata");
    // A wrong password comes first: the refusal is shown and export stays disabled.
    dialog.entra();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(message->text().startsWith("Non è stato possibile entrare: il server ha "
                                           "rifiutato l'accesso"))
        << message->text().toStdString();
    EXPECT_FALSE(dialog.findChild<QPushButton*>("esportaClasse")->isEnabled());

    dialog.findChild<QLineEdit*>("passwordInsegnante")->setText(support::kMaestraPassword);
    dialog.entra();
    ASSERT_TRUE(done.wait(10000));
    auto* children = dialog.findChild<QComboBox*>("bambiniClasse");
    // The list of children is filled only by a login that succeeds; if it is empty, the message
    // printed says why.
    ASSERT_GE(children->count(), 2) << message->text().toStdString();
    EXPECT_TRUE(children->itemText(0).startsWith("Luna (")) << children->itemText(0).toStdString();

    const QString csv = QString::fromUtf8(root().string() + "/classe.csv");
    // setSceltaFile replaces the save dialog: the lambda checks the suggested name and answers
    // with a path in the temporary root.
    dialog.setSceltaFile([csv](QWidget*, const QString& suggested) {
        EXPECT_TRUE(suggested.endsWith("partite della classe 4B.csv"));
        return csv;
    });
    dialog.esporta();
    ASSERT_TRUE(done.wait(10000));
    const std::string written = support::readFile(csv.toStdString());
    // The CSV is separated by ';', with Sole's game and its PC on one line.
    EXPECT_NE(written.find("Sole;12;1;13;15;3;900;aula-1"), std::string::npos) << written;
    EXPECT_TRUE(message->text().contains("salvate")) << message->text().toStdString();

    QString asked;
    // setConferma replaces the question box; the lambda records the name asked and always
    // confirms.
    dialog.setConferma([&asked](QWidget*, const QString& nome) {
        asked = nome;
        return true;
    });
    // The items carry a lowercase key as their data, found here with findData.
    children->setCurrentIndex(children->findData(QStringLiteral("luna")));
    dialog.cancella();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(asked, "Luna");
    EXPECT_EQ(children->findData(QStringLiteral("luna")), -1);
    EXPECT_TRUE(message->text().contains("cancellate dal server")) << message->text().toStdString();
    // Read back with the PCs' login, no board on the server holds Luna any more.
    const auto board = classe::leggiClassifica(classe::leggiConfigurazione());
    for (const auto& t : board.tabelloni)
        for (const auto& p : t.posti)
            EXPECT_NE(p.nome, "Luna");
    // Every control of the dialog needs an accessible name and description.
    for (const char* control : {"utenteInsegnante", "passwordInsegnante", "entra", "bambiniClasse",
                                "cancellaDalServer", "esportaClasse", "statoInsegnante"}) {
        auto* w = dialog.findChild<QWidget*>(control);
        ASSERT_NE(w, nullptr) << control;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << control;
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << control;
    }
}

// The teacher's question through the real box: only "Cancella" deletes from the server;
// "Annulla", Esc and closing the box keep the child's games there.
TEST_F(PaginaClasseTest, OnlyCancellaInTheRealBoxDeletesFromTheServer) {
    playAndSend("Sole", 12, "aula-1");
    playAndSend("Luna", 10, "aula-2");
    Insegnante dialog(classe::leggiConfigurazione());
    QSignalSpy done(&dialog, &Insegnante::fatto);
    dialog.findChild<QLineEdit*>("utenteInsegnante")->setText("maestra");
    dialog.findChild<QLineEdit*>("passwordInsegnante")->setText(support::kMaestraPassword);
    dialog.entra();
    ASSERT_TRUE(done.wait(10000));
    auto* children = dialog.findChild<QComboBox*>("bambiniClasse");
    auto* erase = dialog.findChild<QPushButton*>("cancellaDalServer");
    auto* message = dialog.findChild<QLabel*>("statoInsegnante");
    // The names on every board of the server, read with the PCs' login.
    const auto onServer = [] {
        QStringList names;
        for (const auto& t : classe::leggiClassifica(classe::leggiConfigurazione()).tabelloni)
            for (const auto& p : t.posti)
                names << QString::fromUtf8(p.nome);
        return names;
    };
    ASSERT_TRUE(onServer().contains("Luna"));
    children->setCurrentIndex(children->findData(QStringLiteral("luna")));
    ASSERT_TRUE(erase->isEnabled());

    // premiERispondi presses the button and answers the real box with each gesture that must keep
    // the games; it reports whether a box appeared, with its title and text.
    for (const support::Gesto gesto : support::kGestiCheTengono) {
        SCOPED_TRACE(support::nomeGesto(gesto));
        const auto seen = support::premiERispondi(erase, gesto);
        ASSERT_TRUE(seen.vista) << "no box asked";
        EXPECT_EQ(seen.titolo, "Cancellare dal server?");
        EXPECT_EQ(seen.testo, "Vuoi cancellare dal server tutte le partite di Luna?");
        // Nothing asked of the server: no message of it, no answer awaited.
        EXPECT_FALSE(message->text().contains("Cancello")) << message->text().toStdString();
        // No fatto within 300 ms means no request went to the server.
        EXPECT_FALSE(done.wait(300));
        EXPECT_NE(children->findData(QStringLiteral("luna")), -1);
        EXPECT_TRUE(onServer().contains("Luna"));
    }

    ASSERT_TRUE(support::premiERispondi(erase, support::Gesto::Cancella).vista);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(message->text().contains("cancellate dal server")) << message->text().toStdString();
    EXPECT_EQ(children->findData(QStringLiteral("luna")), -1);
    EXPECT_FALSE(onServer().contains("Luna"));
    // Sole's games stay: only the chosen child's games are deleted.
    EXPECT_TRUE(onServer().contains("Sole"));
}

// XDG_CONFIG_DIRS points at a folder with no settings file, so there is no class.
TEST_F(PaginaClasseTest, WithoutAClassThereIsNoClassPage) {
    ::setenv("XDG_CONFIG_DIRS", (root() / "nessuna").c_str(), 1);
    Progressi w(QString::fromUtf8(cartella()));
    EXPECT_FALSE(w.haClasse());
    EXPECT_EQ(w.findChild<QTabWidget*>("schede")->count(), 2);
    // Without a class the table is not built at all, rather than just hidden.
    EXPECT_EQ(w.findChild<QTableView*>("classificaClasse"), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    std::string serviceFile;
    // The QApplication lives inside the callback: it is made after the server has started and is
    // gone before the server pointer is cleared; listing the tests makes neither.
    return support::conServerDellaClasse(argc, argv, server, serviceFile, [&] {
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    });
}
