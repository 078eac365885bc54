// quorvani: arithmetic expressions with brackets, one after another, for fifteen minutes.
#include "avvioqt/avvioqt.h"
#include "gioco/avvio.h"
#include "platform/dialogs.h"
#include "platform/ending.h"
#include "scuola/impostazioni.h"
#include "scuola/pagine.h"
#include "scuola/riga.h"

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
    avvioqt::WarmUp warmUp;
    avvioqt::seNonCeSchermo("quorvani", "Avvia il gioco dal menu del desktop, in una sessione "
                                        "grafica; per le opzioni: quorvani --help");
    QApplication app(argc, argv);
    avvio::prepareApplication();
    platform::QtDialogs dialogs;
    platform::ProcessEnding ending;
    return avvio::run(app, dialogs, ending, riga.ritocchi);
}
