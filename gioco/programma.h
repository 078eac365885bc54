// The life of the game's window: the first load, "Nuovo gioco" (unload and load
// again) and the end of the program when the window is closed; and the windows that
// live beside the game from one game to the next, such as la lavagna.
#pragma once

#include "gioco/accanto.h"
#include "gioco/tavola.h"
#include "platform/ports.h"
#include "scuola/riga.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

class Lavagna;
class QAction;

class Programma : public QObject {
    Q_OBJECT

  public:
    // How long after la lavagna's last move its place is written.
    static constexpr int kAttesaPostoMs = 1000;

    // `ritocchi` are the command line's choices for this run, over the settings file;
    // `cartelle` are where the progress window's program and the printing module lie.
    explicit Programma(World& world, scuola::Ritocchi ritocchi = {},
                       QStringList cartelle = accanto::cartelle());
    ~Programma() override;

    // Loads a fresh window (start-up, name prompt...) and shows it.
    void start();
    // quorvani --percorso: the name prompt, then the path; a step chosen is played, the path
    // closed ends the program.
    void startPercorso();

    // The window of the game under way.
    Tavola* tavola() const { return tavola_; }
    // La lavagna, shown or not.
    Lavagna* lavagna() const { return lavagna_.get(); }

  signals:
    // The window was closed: the program should end.
    void finito();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void nuovoGioco();
    // A window of the game wired to this program, not loaded yet.
    Tavola* nuovaTavola();
    // Shows a loaded window, la lavagna as it was.
    void mostra(Tavola* tavola);
    // The path of `nome`, over `sopra`; a step chosen is played at once. False when closed.
    bool scegliTappa(const QString& nome, QWidget* sopra);
    // A session of step `tappa` for `nome` in place of the game under way.
    void avviaPercorso(int tappa, const QString& nome);
    // "Il percorso..." from the menu, for the player of the game under way.
    void mostraPercorso();
    // The entries of the "Scuola" menu below the notice, wired to this program.
    void aggiungiVoci(Tavola* tavola);
    void mostraLavagna(bool mostrare);
    // Wires la lavagna to the game under way.
    void collega();
    // Opens la lavagna if needed and puts the keys in the box of the child's working.
    void scriviPassaggi();
    // Places la lavagna beside the game and gives it the room it may grow in there.
    void colloca();
    void mostraProgressi();
    // "Stampa una scheda...": the dialog of the printing module, loaded now if it is not yet.
    void stampaScheda();

    // Writes where la lavagna stands, if it moved since the last write.
    void ricordaPosto();

    World& world_;
    scuola::Ritocchi ritocchi_;
    QStringList cartelle_;
    QPointer<Tavola> tavola_;
    std::unique_ptr<Lavagna> lavagna_;
    QPointer<QAction> voceLavagna_; // "La lavagna" in the menu of the game under way
    // A drag moves la lavagna many times a second: its place is kept here and written once,
    // a moment after the last move, when it hides, or when the game ends.
    std::optional<QPoint> posto_;
    QTimer scriviPosto_;
};
