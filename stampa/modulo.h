// The module quorvani-stampa: the worksheets' pages and dialog, with Qt Print Support, which
// the game loads the first time a sheet is asked for and keeps loaded. Its two entry points
// have C names, so that the game finds them by name; their types are the game's own, as the
// module is built with the game.
#pragma once

#include "generator/generator.h"
#include "schede/scheda.h"

#include <iosfwd>

class QWidget;

extern "C" {

// "Stampa una scheda": opens the dialog modal over `parent`, with `livello` chosen, and
// returns once it is closed.
void quorvani_stampa_dialogo(generator::Livello livello, QWidget* parent);

// `quorvani --scheda`: writes the sheet of `richiesta` (of its step, or at `livello`) with no
// window and no display, prints "Scheda N" on `out` and returns 0; returns 1 with the reason
// on `err` when the file could not be written (schede::scriviDallaRiga).
int quorvani_stampa_riga(const schede::RichiestaRiga& richiesta, generator::Livello livello,
                         std::ostream& out, std::ostream& err);
}
