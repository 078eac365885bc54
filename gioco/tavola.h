// Tavola, the window of the game. It makes its controls from the table of controls, turns
// Qt events into calls on the game core (sessione::Sessione, which holds the game::Partita,
// the record and the answers for the history), and shows what they answer. It keeps no
// state in its controls: the game, the player's name and the record read at start-up are
// values the core holds, and every control is written from them, never read back.
#pragma once

#include "gioco/tabella.h"
#include "platform/ports.h"
#include "sessione/sessione.h"

#include <QMainWindow>
#include <QString>
#include <chrono>
#include <future>
#include <string>

class QMenu;
class QTimer;

class Tavola : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window as its description makes it; nothing runs until load().
    explicit Tavola(World& world, QWidget* parent = nullptr);
    ~Tavola() override;

    // The start-up of a game with `impostazioni`: seed, pointer, counters, name prompt,
    // greeting, countdown, record. The window is shown afterwards by the caller.
    void load(const game::Impostazioni& impostazioni = {});

    // The start-up of a session of step `tappa` of the path for the player `nome`, with
    // `impostazioni`: no name prompt, no greeting, no time limit, no record.
    void loadPercorso(const game::Impostazioni& impostazioni, int tappa, const QString& nome);
    // "Basta così" in the path: the session is kept in the history and ends, and the path
    // shows again (percorsoFinito). Nothing in the timed game.
    void bastaCosi();
    // "Primo passo" in the path, before the verdict: the first line of the working goes to
    // la lavagna (primoPassoMostrato), and the exercise counts as helped.
    void primoPasso();

    // The tick of Timer1, also called directly by tests.
    void tick();

    // A line of working the child wrote on la lavagna, checked; a line of one number is then
    // judged as the answer, exactly as if typed in txtAnswer.
    void scriviRiga(const QString& riga);

    // The unload: stops the clock and gives the pointer back. Runs once.
    void unload();

    const game::Partita& partita() const { return sessione_.partita(); }
    const sessione::Sessione& sessione() const { return sessione_; }
    const std::string& dirsistema() const { return sessione_.cartella().dir; }
    QTimer* Timer1() const { return timer1_; }
    // The "Scuola" menu, whose first entry is the notice; other windows add theirs below it.
    QMenu* scuola() const { return scuola_; }

  signals:
    // "Nuovo gioco" was chosen: the owner unloads this window and loads a new one.
    void nuovoGioco();
    // The window was closed by the platform's means (its close button, Alt+F4).
    void chiusa();
    // The leaving has begun (the Exit button or the clock); the program ends when it is over.
    void congedo();
    // An answer was judged; `shown` is the exercise as the player saw it.
    void giudicata(const sessione::Giudizio& giudizio);
    // A new exercise is on screen.
    void nuovoEsercizio(const QString& shown);
    // A line of the child's working was checked.
    void rigaControllata(const sessione::RigaScritta& riga);
    // A session of the path ended by "Basta così", kept in the history.
    void percorsoFinito();
    // "Primo passo": the first line of the working of the exercise on screen.
    void primoPassoMostrato(const QString& riga);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenu();
    void activate();
    void newCalculation();
    void giudica();
    void leave();
    void render();
    void showCaption();
    void setCaption(QLabel* label, const std::string& text);

    // Ends the program once the history's write is done.
    void endAfterHistory();

    World& world_;
    sessione::Sessione sessione_;
    std::future<storico::Esito> scrittura_; // the history being written
    bool loaded_ = false;
    bool activated_ = false;
    bool leaving_ = false;
    bool unloaded_ = false;

    QTimer* timer1_ = nullptr;
    QMenu* scuola_ = nullptr;
    tabella::Vista vista_;
};
