// The window "I miei progressi": the classifica of every board that has been played, and
// for each player a chart of the games over time, of the kinds of exercise and of the
// weeks, each with its numbers in a table beside it for those who cannot see the chart.
// It reads the history of storico/ and changes it only to delete a player's games.
#pragma once

#include "storico/storico.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QMessageBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QChartView;

class Progressi : public QWidget {
    Q_OBJECT

  public:
    // Asks whether to delete every game of the player named; true to delete.
    using Conferma = std::function<bool(QWidget* parent, const QString& nome)>;
    // Asks where to write the CSV file, starting from a suggested path; "" to give up.
    using SceltaFile = std::function<QString(QWidget* parent, const QString& suggerito)>;

    // The window over the history in the data folder `cartella` (see storico::Storico::apri),
    // asking with a real box and a real file dialog unless told otherwise.
    explicit Progressi(const QString& cartella, QWidget* parent = nullptr);
    ~Progressi() override;

    // Replaces the confirmation of a deletion (tests answer it without a modal box).
    void setConferma(Conferma conferma) { conferma_ = std::move(conferma); }
    // Replaces the file dialog of the export.
    void setSceltaFile(SceltaFile sceltaFile) { sceltaFile_ = std::move(sceltaFile); }

    // The box that asks before a player's history is deleted, first button "Cancella"; the
    // name in it is plain text, whatever it holds.
    static std::unique_ptr<QMessageBox> domandaCancella(QWidget* parent, const QString& nome);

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
    // Deletes the history of the player shown after the confirmation; true when deleted.
    bool cancella();

  protected:
    bool event(QEvent* event) override;

  private:
    // What tells whether the history's files changed: the size and time of each.
    QString firma() const;
    // Watches the history's files and their folder (where the log comes and goes).
    void osserva();
    void buildClassifica(QWidget* page);
    void buildGiocatore(QWidget* page);
    void fillBoards(int durata, int livello);
    void showBoard();
    void showPlayer();
    void say(const QString& text);
    QString currentKey() const;

    storico::Storico storico_;
    QFileSystemWatcher* osservatore_ = nullptr;
    QTimer* rilettura_ = nullptr;
    QString firma_; // of the files at the last reading
    Conferma conferma_;
    SceltaFile sceltaFile_;

    QTabWidget* schede_ = nullptr;
    QLabel* stato_ = nullptr;
    QComboBox* tabellone_ = nullptr;
    QTableWidget* classifica_ = nullptr;
    QLabel* classificaVuota_ = nullptr;
    QComboBox* giocatore_ = nullptr;
    QPushButton* esporta_ = nullptr;
    QPushButton* cancella_ = nullptr;
    QChartView* andamentoGrafico_ = nullptr;
    QTableWidget* andamentoTabella_ = nullptr;
    QChartView* tipiGrafico_ = nullptr;
    QTableWidget* tipiTabella_ = nullptr;
    QChartView* settimaneGrafico_ = nullptr;
    QTableWidget* settimaneTabella_ = nullptr;
};
