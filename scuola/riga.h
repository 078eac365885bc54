// The command line: --help, --version and the choices that hold for this run
// only (--minuti, --livello, --senza-suoni, --mirato), or a worksheet to write instead of
// playing (--scheda). It is read before the application object and any window
// exist, so `quorvani --help` works without a display.
#pragma once

#include "game/impostazioni.h"
#include "schede/scheda.h"

#include <QStringList>
#include <iosfwd>
#include <optional>

namespace scuola {

// What the command line sets for this run; the settings file is never touched.
struct Ritocchi {
    std::optional<int> durata;                 // --minuti
    std::optional<generator::Livello> livello; // --livello
    bool senzaSuoni = false;                   // --senza-suoni
    bool mirato = false;                       // --mirato

    // The settings of a game of this run: `impostazioni` with these choices on top.
    game::Impostazioni applica(game::Impostazioni impostazioni) const;
};

// The outcome of reading the command line.
struct Riga {
    // Set when the program must end now with this exit code: 0 after --help or
    // --version, 2 after an error. Empty when the game goes on with `ritocchi`.
    std::optional<int> esci;
    Ritocchi ritocchi;
    // --scheda: the sheet to write, at the level of `ritocchi` over the settings, and no game.
    std::optional<schede::RichiestaRiga> scheda;
};

// Exit code of a wrong command line.
inline constexpr int kUscitaErrore = 2;

// Reads `argomenti` (the program's name first, as in argv): prints the help or the
// version on `out`, or an Italian error followed by the usage on `err`. Qt's own
// options (-platform, -style, ...) are let through for QApplication.
Riga leggiRiga(const QStringList& argomenti, std::ostream& out, std::ostream& err);

// The same on argv, printing on standard output and standard error. Call it from main()
// before the QApplication: return *esci when it is set.
Riga leggiRiga(int argc, char** argv);

// The text --help prints.
QString uso();

} // namespace scuola
