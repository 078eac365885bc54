// quorvani: arithmetic expressions with brackets, one after another, for fifteen minutes.
#include "schede/pagine.h"
#include "window/avvio.h"
#include "window/impostazioni.h"
#include "window/platform/dialogs.h"
#include "window/platform/ending.h"
#include "window/riga.h"

#include <QApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    // --help, --version and a wrong option end here, before any window or display.
    const scuola::Riga riga = scuola::leggiRiga(argc, argv);
    if (riga.esci)
        return *riga.esci;
    // --scheda writes a worksheet and ends: no window, no display, no sounds.
    if (riga.scheda)
        return schede::scriviDallaRiga(*riga.scheda,
                                       riga.ritocchi.applica(scuola::caricaImpostazioni()).livello,
                                       std::cout, std::cerr);
    avvio::WarmUp warmUp;
    QApplication app(argc, argv);
    avvio::prepareApplication();
    platform::QtDialogs dialogs;
    platform::ProcessEnding ending;
    return avvio::run(app, dialogs, ending, riga.ritocchi);
}
