#include "window/programma.h"

#include "window/tavola.h"

Programma::Programma(World& world) : world_(world) {}

Programma::~Programma() {
    delete tavola_.data();
}

void Programma::start() {
    auto* tavola = new Tavola(world_);
    tavola->setAttribute(Qt::WA_DeleteOnClose);
    tavola_ = tavola;
    connect(tavola, &Tavola::nuovoGioco, this, &Programma::nuovoGioco);
    connect(tavola, &Tavola::chiusa, this, &Programma::finito);
    tavola->load();
    tavola->show();
}

void Programma::nuovoGioco() {
    // The old window is unloaded (its pointer given back) and a new one loaded in
    // its place; the score of the game left this way is not saved.
    Tavola* old = tavola_;
    old->unload();
    old->disconnect(this);
    old->hide();
    old->deleteLater();
    start();
}
