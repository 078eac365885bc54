// "Per l'insegnante": the teacher's login on the class server, for what the PCs' login may
// not do: the list of the class's children, every game of one of them deleted from the server
// (after a confirmation), the class's games exported to a CSV file. The password is typed in
// and kept only while the dialog is open. Every talk with the server runs on a thread of its
// own; the dialog never waits for it, and closes at once.
#pragma once

#include "classe/server.h"
#include "progressi/scelte.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Insegnante : public QDialog {
    Q_OBJECT

  public:
    using Conferma = scelte::Conferma;
    using SceltaFile = scelte::SceltaFile;

    // The dialog for the class of `configurazione`, asking with real boxes unless told
    // otherwise.
    explicit Insegnante(const classe::Configurazione& configurazione, QWidget* parent = nullptr);
    ~Insegnante() override;

    void setConferma(Conferma conferma) { conferma_ = std::move(conferma); }
    void setSceltaFile(SceltaFile sceltaFile) { sceltaFile_ = std::move(sceltaFile); }

    // Logs in with the user and password typed and reads the class's children.
    void entra();
    // Deletes, after the confirmation, every game on the server of the child chosen.
    void cancella();
    // Exports the class's games to a CSV file chosen.
    void esporta();

  signals:
    // What was asked of the server is done, or its failure said.
    void fatto();

  private:
    // The answer of a talk with the server: the children, a count of deleted games, or CSV
    // text; or why it failed.
    using Risposta = std::variant<std::vector<classe::Bambino>, long long, std::string>;
    struct Colloquio {
        std::optional<Risposta> risposta;
        classe::Errore errore;
    };

    // Runs `lavoro` over a new teacher's connection on a thread of its own, then `poi` here.
    void parla(std::function<std::optional<Risposta>(classe::Connessione&)> lavoro,
               std::function<void(const Colloquio&)> poi);
    void mostraBambini(const std::vector<classe::Bambino>& bambini);
    void di(const QString& text);
    void occupato(bool si);

    classe::Configurazione configurazione_;
    std::string utente_;
    std::string password_;
    Conferma conferma_;
    SceltaFile sceltaFile_;

    QLineEdit* campoUtente_ = nullptr;
    QLineEdit* campoPassword_ = nullptr;
    QPushButton* entra_ = nullptr;
    QComboBox* bambini_ = nullptr;
    QPushButton* cancella_ = nullptr;
    QPushButton* esporta_ = nullptr;
    QLabel* stato_ = nullptr;
    bool occupato_ = false;
    bool dentro_ = false;
    // Last, so that it is stopped and joined first: its end posts to this dialog.
    std::jthread lavoro_;
};
