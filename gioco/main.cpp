// quorvani: arithmetic expressions with brackets, one after another, for fifteen minutes.
#include "avvioqt/avvioqt.h"
#include "gioco/accanto.h"
#include "gioco/avvio.h"
#include "platform/dialogs.h"
#include "platform/ending.h"
#include "scuola/impostazioni.h"
#include "scuola/riga.h"

#include <QApplication>
#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char* argv[]) {
    // --help, --version and a wrong option end here, before any window or display.
    const scuola::Riga riga = scuola::leggiRiga(argc, argv);
    if (riga.esci)
        return *riga.esci;
    // --scheda writes a worksheet and ends: no window, no display, no sounds.
    // Its words go through C++ streams made here only, not the standard ones: <iostream> would
    // set up the streams and their locale at every start of the game.
    // The printing is a module of its own, loaded here only (see gioco/accanto.h).
    if (riga.scheda) {
        std::ostringstream out, err;
        int status = 1;
        const accanto::Stampa stampa = accanto::stampa(accanto::cartelle());
        if (stampa.riga != nullptr)
            status =
                stampa.riga(*riga.scheda,
                            riga.ritocchi.applica(scuola::caricaImpostazioni()).livello, out, err);
        else
            err << "quorvani: " << stampa.errore.toStdString() << '\n';
        std::fputs(out.str().c_str(), stdout);
        std::fputs(err.str().c_str(), stderr);
        return status;
    }
    // A choice of the command line that the school's fixed values overrule is said, not obeyed.
    if (const std::string note = riga.ritocchi.nonValgono(scuola::caricaFissate()); !note.empty())
        std::fputs(note.c_str(), stderr);
    avvioqt::WarmUp warmUp;
    avvioqt::seNonCeSchermo("quorvani", "Avvia il gioco dal menu del desktop, in una sessione "
                                        "grafica; per le opzioni: quorvani --help");
    avvio::prepareEnvironment();
    QApplication app(argc, argv);
    avvio::prepareApplication();
    platform::QtDialogs dialogs;
    platform::ProcessEnding ending;
    return avvio::run(app, dialogs, ending, riga.ritocchi);
}
