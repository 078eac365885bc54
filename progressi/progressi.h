// The window "I miei progressi": the classifica of every board that has been played, and
// for each player a chart of the games over time, of the kinds of exercise and of the
// weeks, each with its numbers in a table beside it for those who cannot see the chart.
// It reads the history of storico/ and changes it only to delete a player's games.
#pragma once

#include "storico/storico.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

class QComboBox;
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

    // Reads the history again, keeping the board and player shown where they still exist.
    void aggiorna();
    // Exports the games of the player shown to a CSV file; true when a file was written.
    bool esporta();
    // Deletes the history of the player shown after the confirmation, on a thread of its own
    // so that the window stays responsive however many games go; true when the deletion has
    // begun. cancellata() tells its end, once the window shows the history without them.
    bool cancella();

  signals:
    // A deletion begun by cancella() has ended; false when it failed (the message says why).
    void cancellata(bool riuscita);

  private:
    void cancellazioneFinita(const QString& nome);
    void buildClassifica(QWidget* page);
    void buildGiocatore(QWidget* page);
    void fillBoards(int durata, int livello);
    void showBoard();
    void showPlayer();
    void say(const QString& text);
    QString currentKey() const;

    std::string cartella_;
    storico::Storico storico_;
    Conferma conferma_;
    std::thread cancellazione_; // the deletion under way, with a connection of its own
    std::future<storico::Esito> esitoCancellazione_;
    bool paginaDaLeggere_ = false; // the player's page waits for its tab to be shown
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
