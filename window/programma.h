// The life of the game's window: the first load, "Nuovo gioco" (unload and load
// again) and the end of the program when the window is closed.
#pragma once

#include "window/platform/ports.h"
#include "window/tavola.h"

#include <QObject>
#include <QPointer>

class Programma : public QObject {
    Q_OBJECT

  public:
    explicit Programma(World& world);
    ~Programma() override;

    // Loads a fresh window (start-up, name prompt...) and shows it.
    void start();

    // The window of the game under way.
    Tavola* tavola() const { return tavola_; }

  signals:
    // The window was closed: the program should end.
    void finito();

  private:
    void nuovoGioco();

    World& world_;
    QPointer<Tavola> tavola_;
};
