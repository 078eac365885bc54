/*
 * Exports the dialog and the command-line sheet writer under C names, so the game can find them by
 * name.
 */
#include "stampa/modulo.h"

#include "stampa/dialogoscheda.h"
#include "stampa/pagine.h"

#include <QtGlobal>

extern "C" {

// exec blocks until the dialog closes; the temporary dialog is then destroyed.
Q_DECL_EXPORT void quorvani_stampa_dialogo(generator::Livello livello, QWidget* parent) {
    schede::DialogoScheda(livello, parent).exec();
}

Q_DECL_EXPORT int quorvani_stampa_riga(const schede::RichiestaRiga& richiesta,
                                       generator::Livello livello, std::ostream& out,
                                       std::ostream& err) {
    return schede::scriviDallaRiga(richiesta, livello, out, err);
}
}
