// A stand-in for the program's main: reads the command line as the program does, before
// any QApplication, and prints the settings the run's game would take.
#include "scuola/impostazioni.h"
#include "scuola/riga.h"

#include <iostream>

int main(int argc, char** argv) {
    const scuola::Riga riga = scuola::leggiRiga(argc, argv);
    if (riga.esci)
        return *riga.esci;
    std::cerr << riga.ritocchi.nonValgono(scuola::caricaFissate());
    const game::Impostazioni impostazioni = scuola::impostazioniDellaPartita(riga.ritocchi);
    std::cout << "durata=" << impostazioni.durata
              << " livello=" << game::numeroDelLivello(impostazioni.livello)
              << " suoni=" << impostazioni.suoni << " lavagna=" << impostazioni.lavagnaDopoErrore
              << " mirato=" << impostazioni.mirato
              << " standard=" << game::partitaStandard(impostazioni) << '\n';
    return 0;
}
