// The pages of a worksheet, drawn for a PDF file or a printer: A4 portrait with a wide left
// margin for a ring binder; a header with the lines for the child's name, class and date, the
// title, the level and the sheet's code; the exercises one a line with room to work below
// each; and, when asked for, the answer key on pages of its own.
#pragma once

#include "schede/scheda.h"

#include <QPageLayout>
#include <QString>
#include <iosfwd>

class QPagedPaintDevice;
class QPrinter;

namespace schede {

// The resolution of a written PDF, in dots per inch: sharp on any printer.
inline constexpr int kRisoluzionePdf = 1200;

// A4 portrait; margins of 25 mm on the left (the binder's rings) and 15 mm elsewhere.
QPageLayout impaginazione();

// Draws `scheda`, and its key after it when `soluzioni`, on `device` from its first page on,
// within the device's page layout; false when the device could not be painted on.
bool disegnaScheda(const Scheda& scheda, bool soluzioni, QPagedPaintDevice& device);

// Writes `scheda` as a PDF file at `percorso`, through a temporary file in the same folder
// that takes the name only once complete: the file is whole or untouched. Empty on success,
// else the reason in Italian ("Impossibile scrivere il file ...: permesso negato").
QString scriviPdf(const Scheda& scheda, bool soluzioni, const QString& percorso);

// Prints `scheda` on `printer`, set up by the caller; false when the printer refused it.
bool stampaScheda(const Scheda& scheda, bool soluzioni, QPrinter& printer);

// `quorvani --scheda`: writes the sheet the command line asks for, of its step of the path
// or else at `livello`, with no window and no display (making an offscreen application when
// there is none), prints "Scheda N" on `out` and returns 0; returns 1 with the reason on
// `err` when the file could not be written.
int scriviDallaRiga(const RichiestaRiga& richiesta, generator::Livello livello, std::ostream& out,
                    std::ostream& err);

} // namespace schede
