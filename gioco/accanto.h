// What the game keeps beside itself rather than inside: the progress window's program, which it
// starts, and the worksheets' printing module, which it loads the first time a sheet is asked
// for, so that no start of the game loads Qt Print Support. Both lie in the program's own
// folder in the build, and in libexec/quorvani relative to it once installed. The class
// server's sender, quorvani-classe, lies beside the game itself, in the build as in games/.
#pragma once

#include "stampa/modulo.h"

#include <QString>
#include <QStringList>
#include <string>

namespace accanto {

// The folders the game looks in, in turn: its own, then libexec/quorvani beside it. Needs no
// application object (quorvani --scheda makes none).
QStringList cartelle();

// The path of the program that sends the pending games to the class server.
std::string programmaClasse();

// The printing module's entry points, or why there are none.
struct Stampa {
    decltype(&quorvani_stampa_dialogo) dialogo = nullptr;
    decltype(&quorvani_stampa_riga) riga = nullptr;
    // Without the module: why, in Italian, for the teacher ("La stampa delle schede non è
    // disponibile: manca il file quorvani-stampa.so"). Empty when the entry points are set.
    QString errore;
};

// Loads the printing module from the first of `cartelle` that holds it. Once loaded it stays
// for the rest of the run, and a later call returns it whatever folders it names; after a
// failure the next call looks again.
Stampa stampa(const QStringList& cartelle);

} // namespace accanto
