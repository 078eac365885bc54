// quorvani-progressi [CARTELLA]: the window "I miei progressi" over the history of the games kept
// in CARTELLA (the game's data folder when none is named). The game's menu starts it.
#include "avvioqt/avvioqt.h"
#include "progressi/avvioprogressi.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    avvioqt::seNonCeSchermo("quorvani-progressi",
                            "Apri i progressi dal menu \"Scuola\" del gioco, in una sessione "
                            "grafica.");
    QApplication app(argc, argv);
    return progressi::esegui(app);
}
