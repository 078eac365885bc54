// The window "I miei progressi": the classifica of every board that has been played with
// each child's most frequent kind of mistake, and for each player a chart of the games over
// time, of the kinds of exercise, of the weeks and of the mistakes most made, each with its
// numbers in a table beside it for those who cannot see the chart.
// It reads the history of storico/ and changes it only to delete a player's games.
//
// When the computer belongs to a class (classe/configurazione.h), a page "La classe" shows the
// class board from the class server, read with the PCs' login on a thread of its own: the
// window never waits for the server, and says so in words when it cannot be reached.
#pragma once

#include "classe/server.h"
#include "progressi/scelte.h"
#include "storico/letture.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QMessageBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QChartView;

class Progressi : public QWidget {
    Q_OBJECT

  public:
    using Conferma = scelte::Conferma;
    using SceltaFile = scelte::SceltaFile;

    // The window over the history in the data folder `cartella` (see storico::Storico::apri),
    // asking with a real box and a real file dialog unless told otherwise.
    explicit Progressi(const QString& cartella, QWidget* parent = nullptr);
    ~Progressi() override;

    // Replaces the confirmation of a deletion (tests answer it without a modal box).
    void setConferma(Conferma conferma) { conferma_ = std::move(conferma); }
    // Replaces the file dialog of the export.
    void setSceltaFile(SceltaFile sceltaFile) { sceltaFile_ = std::move(sceltaFile); }

    // The box that asks before a player's history is deleted, with its one button that
    // deletes, "Cancella"; the name in it is plain text, whatever it holds.
    static scelte::DomandaCancella domandaCancella(QWidget* parent, const QString& nome);

    // The size the window opens at where a screen leaves `stanza` free (its available
    // size): with a desktop's title bar and borders it fits, its message line in sight.
    static QSize misuraPer(const QSize& stanza);

    // How long after the last change of the history's files it is read again: a game that
    // ends writes them several times in a moment.
    static constexpr int kAttesaRiletturaMs = 300;

    // Reads the history again, keeping the board and player shown where they still exist.
    void aggiorna();
    // Reads the history again when its file or its log changed since the last reading, as
    // when a game ended while the window was open; true when it did.
    bool rileggiSeCambiato();
    // Shows the window in front of the others, restored if it was minimised, with the
    // history as it is now: what a second start of the program asks for.
    void inPrimoPiano();
    // Exports the games of the player shown to a CSV file; true when a file was written.
    bool esporta();
    // Deletes the history of the player shown after the confirmation, on a thread of its own
    // so that the window stays responsive however many games go; true when the deletion has
    // begun. cancellata() tells its end, once the window shows the history without them.
    bool cancella();

    // True when this computer sends its games to a class server, and the page "La classe"
    // is there.
    bool haClasse() const { return classe_.attiva(); }
    // Reads the class board again from the server, on a thread of its own; classeLetta() is
    // emitted once it is shown, or its failure said. Nothing while a read is under way.
    void aggiornaClasse();

  signals:
    // The class board, or why it could not be read, is on the page.
    void classeLetta();
    // A deletion begun by cancella() has ended; false when it failed (the message says why).
    void cancellata(bool riuscita);

  protected:
    bool event(QEvent* event) override;

  private:
    // What tells whether the history's files changed: the size and time of each.
    QString firma() const;
    // Watches the history's files and their folder (where the log comes and goes).
    void osserva();
    void cancellazioneFinita(const QString& nome, const storico::Esito& esito);
    void costruisciClassifica(QWidget* page);
    void costruisciClasse(QWidget* page);
    void mostraClasse(const classe::ClassificaClasse& letta);
    void mostraTabelloneClasse();
    void costruisciGiocatore(QWidget* page);
    void riempiTabelloni(int durata, int livello);
    void mostraSbagliClasse();
    void mostraClassifica();
    void mostraGiocatore();
    // The wrong answers whose working the child wrote, beside the right working.
    void mostraLavori(const std::vector<storico::LavoroScritto>& lavori);
    // The child's stars of the path.
    void mostraStelle(const storico::StatoPercorso& stato);
    void di(const QString& text);
    // Says on the message line why the read just made could not run to its end: what it
    // gave is then not "no games yet".
    void diSeNonLetto();
    template <typename T> T letto(T valore) {
        diSeNonLetto();
        return valore;
    }
    QString chiaveScelta() const;

    std::string cartella_;
    storico::Letture storico_;
    QFileSystemWatcher* osservatore_ = nullptr;
    QTimer* rilettura_ = nullptr;
    QString firma_; // of the files at the last reading
    Conferma conferma_;
    std::thread cancellazione_;    // the deletion under way, with a connection of its own
    bool paginaDaLeggere_ = false; // the player's page waits for its tab to be shown
    SceltaFile sceltaFile_;

    QTabWidget* schede_ = nullptr;
    QLabel* stato_ = nullptr;
    QComboBox* tabellone_ = nullptr;
    QTableView* classifica_ = nullptr;
    QLabel* classificaVuota_ = nullptr;
    QTableView* sbagliClasse_ = nullptr;
    QTableView* stelleClasse_ = nullptr;
    QComboBox* giocatore_ = nullptr;
    QPushButton* esporta_ = nullptr;
    QPushButton* cancella_ = nullptr;
    QChartView* andamentoGrafico_ = nullptr;
    QTableView* andamentoTabella_ = nullptr;
    QChartView* tipiGrafico_ = nullptr;
    QTableView* tipiTabella_ = nullptr;
    QChartView* settimaneGrafico_ = nullptr;
    QTableView* settimaneTabella_ = nullptr;
    QChartView* sbagliGrafico_ = nullptr;
    QTableView* sbagliTabella_ = nullptr;
    QTableView* lavoriTabella_ = nullptr;
    QTableView* stelleTabella_ = nullptr;

    classe::Configurazione classe_;
    classe::ClassificaClasse letta_; // the class board as last read
    bool leggendo_ = false;
    QLabel* classeStato_ = nullptr;
    QComboBox* tabelloneClasse_ = nullptr;
    QPushButton* aggiornaClasse_ = nullptr;
    QTableView* classificaClasse_ = nullptr;
    // Last, so that it is stopped and joined first: its end posts to this window.
    std::jthread lettura_;
};
