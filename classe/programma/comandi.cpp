/*
 * Turns a command line into a Riga, then runs one of three commands, prepara, invia or stato, and
 * returns one of the exit statuses kFatto, kNonFatto or kUsoSbagliato. esegui() parses the
 * arguments and checks which options each command accepts before calling the command. Each command
 * reads the configuration itself and writes its results to `out` and its failures to `err`. A
 * usage error prints its reason followed by the whole help text.
 */
#include "classe/programma/comandi.h"

#include "cartella/cartella.h"
#include "cartella/sistema.h"
#include "classe/configurazione.h"
#include "classe/server.h"
#include "storico/invii.h"

#include <optional>
#include <ostream>

#ifndef QUORVANI_VERSION
#error "QUORVANI_VERSION must be set to the project's version"
#endif

namespace classe::programma {

namespace {

constexpr const char* kNome = "quorvani-classe";

// The parsed command line; an option that was not given stays empty, and esegui() rejects an
// option given twice.
struct Riga {
    std::string comando;
    std::optional<std::string> servizio;
    std::optional<std::string> cartella;
};

// Prints the reason, a blank line and the full help, and always returns 2, never 1.
int usoSbagliato(std::ostream& err, const std::string& perche) {
    err << kNome << ": " << perche << "\n\n" << aiuto();
    return kUsoSbagliato;
}

// Writes the client's or server's own text only when there is one, and always to `err`, even when
// the message went to `out`.
void dettaglio(std::ostream& err, const Errore& e) {
    if (!e.dettaglio.empty())
        err << "Dettaglio: " << e.dettaglio << '\n';
}

// With no file name in the configuration, shows the first of the system settings files instead.
std::string impostazioniLette(const Configurazione& c) {
    return c.file.empty() ? cartella::fileDiSistema().front() : c.file;
}

// A class that is not configured counts as a failure (1), not as a usage error (2).
int nonConfigurata(std::ostream& err) {
    err << kNome << ": nessuna classe è configurata su questo computer: manca il servizio nel "
        << "gruppo [classe] di " << cartella::fileDiSistema().front() << '\n';
    return kNonFatto;
}

// The data folder: the one named, else the game's own.
std::optional<std::string> cartellaDati(const Riga& riga, std::ostream& err) {
    // A folder given with --cartella is used as it is; only the game's own folder is looked up,
    // and an empty result from that lookup means it failed.
    if (riga.cartella)
        return *riga.cartella;
    const cartella::Cartella dir = cartella::trova();
    if (dir.dir.empty()) {
        err << kNome << ": " << dir.errore << '\n';
        return std::nullopt;
    }
    return dir.dir;
}

int prepara(const Riga& riga, std::ostream& out, std::ostream& err) {
    const Configurazione conf = leggiConfigurazione();
    // Without --servizio this is the configured service, which may be empty; unlike invia and
    // stato, prepara does not require a configured class.
    const std::string servizio = riga.servizio ? *riga.servizio : conf.servizio;
    Connessione server = Connessione::apri(servizio);
    // The same Errore covers both failing to connect and a failed preparation; it tests true
    // whenever its guasto is not Nessuno.
    Errore e = server.aperta() ? classe::prepara(server) : server.errore();
    if (e) {
        err << kNome << ": impossibile preparare il server";
        if (!servizio.empty())
            err << " del servizio \"" << servizio << '"';
        err << ": " << e.messaggio << '\n';
        dettaglio(err, e);
        return kNonFatto;
    }
    out << "Server preparato: lo schema quorvani con le tabelle partite e risposte, la vista "
           "tabellone e i ruoli "
        << kRuoloGioco << " (per i computer della classe) e " << kRuoloInsegnante
        << " (per l'insegnante).\n";
    return kFatto;
}

// The exit status follows whether games still wait, not whether an error occurred.
int invia(const Riga& riga, std::ostream& out, std::ostream& err) {
    const Configurazione conf = leggiConfigurazione();
    if (!conf.attiva())
        return nonConfigurata(err);
    const std::optional<std::string> dir = cartellaDati(riga, err);
    if (!dir)
        return kNonFatto;
    const Resoconto r = inviaInAttesa(*dir, conf);
    out << "Partite inviate: " << r.inviate << '\n' << "Partite in attesa: " << r.inAttesa << '\n';
    // Nothing waits and nothing failed: the counts are the only output.
    if (r.inAttesa == 0 && !r.errore)
        return kFatto;
    if (r.errore) {
        // If no games wait, the error is printed without the "still waiting" prefix.
        err << kNome << ": " << (r.inAttesa > 0 ? "alcune partite aspettano ancora: " : "")
            << r.errore.messaggio << '\n';
        dettaglio(err, r.errore);
    }
    // For example, 3 sent and 1 still waiting gives 1; 0 waiting with an error set prints the
    // error and still gives 0.
    return r.inAttesa == 0 ? kFatto : kNonFatto;
}

int stato(const Riga& riga, std::ostream& out, std::ostream& err) {
    const Configurazione conf = leggiConfigurazione();
    out << "Impostazioni: " << impostazioniLette(conf) << '\n';
    if (!conf.attiva()) {
        out << "Classe: nessuna (le partite restano solo su questo computer)\n";
        return nonConfigurata(err);
    }
    out << "Servizio: " << conf.servizio << '\n'
        << "Classe: " << (conf.classe.empty() ? "(senza nome)" : conf.classe) << '\n';
    // leggiClassifica() opens its own connection with the configured timeouts; a server that
    // cannot be reached does not prevent the local counts below.
    const ClassificaClasse board = leggiClassifica(conf);
    if (board.errore) {
        out << "Server: non raggiungibile: " << board.errore.messaggio << '\n';
        dettaglio(err, board.errore);
    } else {
        // Adds up the places on every board. Each board holds at most ten games, so boards of 10
        // and 3 give 13: this counts the games on the board, not every game sent.
        std::size_t games = 0;
        for (const TabelloneClasse& t : board.tabelloni)
            games += t.posti.size();
        out << "Server: raggiungibile; il tabellone della classe ha " << games
            << (games == 1 ? " partita" : " partite") << '\n';
    }
    const std::optional<std::string> dir = cartellaDati(riga, err);
    if (!dir)
        return kNonFatto;
    storico::Coda history = storico::Coda::apri(*dir);
    if (!history.pronto()) {
        err << kNome
            << ": le partite di questo computer non si possono leggere: " << history.errore()
            << '\n';
        return kNonFatto;
    }
    // The counts are per service, so games sent to a different service still count as waiting
    // here.
    const storico::Invii invii = history.invii(conf.servizio);
    out << "Partite inviate: " << invii.inviate << '\n'
        << "Partite in attesa: " << invii.inAttesa << '\n';
    // An unreachable server makes the status 1 even though every line was printed.
    return board.errore ? kNonFatto : kFatto;
}

} // namespace

std::string aiuto() {
    return "Uso: quorvani-classe COMANDO [OPZIONI]\n"
           "\n"
           "Porta le partite di Gioca con le quorvani sul server della classe (PostgreSQL).\n"
           "\n"
           "Comandi:\n"
           "  prepara [--servizio NOME]    prepara il server: schema, tabelle, tabellone e\n"
           "                               ruoli; si può ripetere senza danni\n"
           "  invia [--cartella CARTELLA]  manda ora le partite di questo utente che il\n"
           "                               server non ha ancora\n"
           "  stato [--cartella CARTELLA]  mostra classe e server configurati, partite\n"
           "                               inviate e partite in attesa\n"
           "\n"
           "Opzioni:\n"
           "  --servizio NOME      il servizio di pg_service.conf a cui collegarsi; senza,\n"
           "                       quello del gruppo [classe] di\n"
           "                       /etc/xdg/quorvani/quorvani.conf, o le variabili PG*\n"
           "  --cartella CARTELLA  la cartella delle partite (di solito\n"
           "                       ~/.local/share/quorvani)\n"
           "  -h, --help           mostra questo aiuto ed esce\n"
           "  --version            mostra la versione ed esce\n"
           "\n"
           "Stato d'uscita: 0 fatto (per invia: nessuna partita aspetta); 1 non riuscito, o\n"
           "alcune partite aspettano ancora; 2 comando sbagliato.\n";
}

int esegui(const std::vector<std::string>& argomenti, std::ostream& out, std::ostream& err) {
    Riga riga;
    // Arguments are handled in order, so -h or --version only take effect if nothing before them
    // has already failed. For example, "--x --help" is a usage error, while "invia --help" shows
    // the help.
    for (std::size_t i = 0; i < argomenti.size(); ++i) {
        const std::string& a = argomenti[i];
        if (a == "-h" || a == "--help") {
            out << aiuto();
            return kFatto;
        }
        if (a == "--version") {
            out << kNome << ' ' << QUORVANI_VERSION << '\n';
            return kFatto;
        }
        std::optional<std::string>* option = nullptr;
        std::string value;
        std::string name = a;
        // Only an argument beginning with "--" is split at its first '='. For example,
        // "--cartella=/tmp/q" gives the name "--cartella" and the value "/tmp/q", and
        // "--cartella=" gives an empty value, which is rejected below.
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        if (name == "--servizio")
            option = &riga.servizio;
        else if (name == "--cartella")
            option = &riga.cartella;
        if (option) {
            if (*option)
                return usoSbagliato(err, "l'opzione " + name + " è data due volte");
            // The separate form takes the next argument whatever it is, so "--cartella --help"
            // sets the folder to "--help".
            if (name == a) {
                if (i + 1 >= argomenti.size())
                    return usoSbagliato(err, "l'opzione " + name + " vuole un valore");
                value = argomenti[++i];
            }
            if (value.empty())
                return usoSbagliato(err, "l'opzione " + name + " vuole un valore");
            *option = value;
            continue;
        }
        // Anything else beginning with '-' is unknown, including "-" on its own and "--altro=x".
        if (!a.empty() && a.front() == '-')
            return usoSbagliato(err, "opzione sconosciuta: " + a);
        if (!riga.comando.empty())
            return usoSbagliato(err, "troppi comandi: " + riga.comando + " e " + a);
        riga.comando = a;
    }
    if (riga.comando.empty())
        return usoSbagliato(err, "manca il comando");
    // Options are checked against the command only after the whole line has been read, so their
    // order relative to the command does not matter.
    if (riga.comando == "prepara") {
        if (riga.cartella)
            return usoSbagliato(err, "prepara non prende --cartella");
        return prepara(riga, out, err);
    }
    // For an unknown command given together with --servizio, the message names the unknown command
    // rather than the option.
    if (riga.servizio)
        return usoSbagliato(err, riga.comando == "invia" || riga.comando == "stato"
                                     ? riga.comando + " non prende --servizio: usa il servizio "
                                                      "configurato per la classe"
                                     : "comando sconosciuto: " + riga.comando);
    if (riga.comando == "invia")
        return invia(riga, out, err);
    if (riga.comando == "stato")
        return stato(riga, out, err);
    return usoSbagliato(err, "comando sconosciuto: " + riga.comando);
}

} // namespace classe::programma
