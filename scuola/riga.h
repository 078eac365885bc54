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
#include <string>

namespace scuola {

// What the command line sets for this run; the settings file is never touched.
struct Ritocchi {
    std::optional<int> durata;                 // --minuti
    std::optional<generator::Livello> livello; // --livello
    bool senzaSuoni = false;                   // --senza-suoni
    bool mirato = false;                       // --mirato
    bool percorso = false;                     // --percorso: the path first, not the game

    // The settings of a game of this run: `impostazioni` with these choices on top.
    game::Impostazioni applica(game::Impostazioni impostazioni) const;
    // The same, then the values the school fixes (`fissate`) on top of all: a command line
    // does not undo what the school chose for every account.
    game::Impostazioni applica(const game::Impostazioni& impostazioni,
                               const game::Fissate& fissate) const;
    // What these choices ask that `fissate` overrules, one Italian line each, for the
    // terminal ("quorvani: --minuti non vale: la durata è scelta dalla scuola.\n"); empty
    // when nothing is overruled.
    std::string nonValgono(const game::Fissate& fissate) const;
};

// The settings of this run's game: the user's file, `ritocchi` on top, and the school's fixed
// values on top of all.
game::Impostazioni impostazioniDellaPartita(const Ritocchi& ritocchi);

// The outcome of reading the command line.
struct Riga {
    // Set when the program must end now with this exit code: 0 after --help or
    // --version, 2 after an error. Empty when the game goes on with `ritocchi`.
    std::optional<int> esci;
    Ritocchi ritocchi;
    // --scheda: the sheet to write, of its step of the path (--tappa) or at the level of
    // `ritocchi` over the settings, and no game.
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
