/*
 * Turns the command line into a Riga: an exit code after --help, --version or an error, or else
 * the run's Ritocchi and an optional worksheet request. The parser is built from kOpzioni plus
 * Qt's own option names, and uso() reads the same table. After a failed parse, erroreDi
 * re-examines the arguments to word the error in Italian, and every error is printed with the
 * usage. Ritocchi puts the run's choices over the user's settings and the school's fixed values
 * over both; nonValgono reports the choices that lose.
 */
#include "scuola/riga.h"

#include "scuola/impostazioni.h"

#include <QCommandLineParser>
#include <QSettings>
#include <cstdio>
#include <optional>
#include <sstream>

#ifndef QUORVANI_VERSION
#error "QUORVANI_VERSION must be set to the project's version"
#endif

namespace scuola {

namespace {

// One row of the option table: leggiRiga registers it with the parser and uso() prints it, so a
// row added here is both accepted and documented.
struct Opzione {
    const char* nome;
    const char* breve;  // nullptr when there is none
    const char* valore; // name of the value in the help; nullptr for a switch
    const char* aiuto;
};

// Rows print in this order in the help; a non-null `valore` is what makes an option take a value,
// both for the parser and for conValore.
const Opzione kOpzioni[] = {
    {"help", "h", nullptr, "mostra questo aiuto ed esce"},
    {"version", nullptr, nullptr, "mostra la versione ed esce"},
    {"minuti", nullptr, "N", "la partita dura N minuti: 5, 10, 15, 20 o 30; 0 senza limite"},
    {"livello", nullptr, "L", "livello degli esercizi: 1 (Primo), 2 (Secondo) o 3 (Terzo)"},
    {"senza-suoni", nullptr, nullptr, "gioca senza suoni"},
    {"mirato", nullptr, nullptr,
     "allenamento mirato: metà degli esercizi fanno allenare la regola che il giocatore sbaglia "
     "più spesso"},
    {"percorso", nullptr, nullptr,
     "apre il percorso: sette tappe, una regola alla volta, senza tempo, con le stelle"},
    {"scheda", nullptr, "FILE", "scrive in FILE (PDF) una scheda di esercizi da stampare ed esce"},
    {"tappa", nullptr, "K", "scheda di una tappa del percorso, da 1 a 7, invece che di un livello"},
    {"esercizi", nullptr, "N", "esercizi della scheda: 10, 20 o 30 (normale 20)"},
    {"codice", nullptr, "N", "codice della scheda, da 1 a 9999 (normale: uno a caso)"},
    {"soluzioni", nullptr, nullptr, "aggiunge alla scheda le pagine delle soluzioni"},
};

// Options that QApplication reads itself; they pass through untouched.
const char* const kQtConValore[] = {"platform",        "platformpluginpath",
                                    "platformtheme",   "plugin",
                                    "qwindowgeometry", "qwindowtitle",
                                    "qwindowicon",     "geometry",
                                    "title",           "style",
                                    "stylesheet",      "session",
                                    "display",         "name"};
// Registered as plain switches so the parser accepts them instead of reporting them as unknown.
const char* const kQtSenzaValore[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A one-letter name gets one dash ("-h"), any longer name two ("--minuti").
QString trattini(const QString& nome) {
    return (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome;
}

// True only for names that take a value, ours or Qt's; an unknown name gives false. erroreDi uses
// it to tell which kind of error a failed parse hit.
bool conValore(const QString& nome) {
    for (const Opzione& o : kOpzioni)
        if (o.valore && (nome == QLatin1String(o.nome)))
            return true;
    for (const char* q : kQtConValore)
        if (nome == QLatin1String(q))
            return true;
    return false;
}

// The option that an argument such as "--minuti=5" or "-h" names, without dashes or value.
QString nomeIn(const QString& argomento) {
    // Strips every leading dash, so "-minuti=5" and "--minuti=5" both give "minuti"; section keeps
    // the text before the first '=', or the whole name when there is none.
    QString nome = argomento;
    while (nome.startsWith(QLatin1Char('-')))
        nome.remove(0, 1);
    return nome.section(QLatin1Char('='), 0, 0);
}

// QCommandLineParser's own message is English; say in Italian what went wrong.
QString erroreDi(const QCommandLineParser& parser, const QStringList& argomenti) {
    // An unknown option is reported first, and only the first one the parser found.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("opzione sconosciuta: %1")
            .arg(trattini(parser.unknownOptionNames().constFirst()));
    // Skips the program's name.
    const QStringList opzioni = argomenti.mid(1);
    for (const QString& a : opzioni) {
        // What follows "--" is positional, not options, so the scan stops there.
        if (a == QLatin1String("--"))
            break;
        // A switch given a value: "--senza-suoni=1" gives the name "senza-suoni", conValore is
        // false, and the message is "--senza-suoni non vuole un valore".
        if (a.startsWith(QLatin1Char('-')) && a.contains(QLatin1Char('=')) && !conValore(nomeIn(a)))
            return QStringLiteral("%1 non vuole un valore").arg(trattini(nomeIn(a)));
    }
    // A value option as the last argument, as in "quorvani --minuti", has nothing after it to
    // take; only the last argument is looked at.
    if (!opzioni.isEmpty() && conValore(nomeIn(opzioni.constLast())))
        return QStringLiteral("manca il valore dopo %1").arg(trattini(nomeIn(opzioni.constLast())));
    // The fallback when neither case explains the failure.
    return QStringLiteral("riga di comando non valida");
}

// --scheda and the options that only it takes: the sheet in `riga`, or what is wrong.
std::optional<QString> leggiScheda(const QCommandLineParser& parser, Riga& riga) {
    const QString scheda = QStringLiteral("scheda");
    // Checked before --scheda itself, so "--codice 5" without --scheda fails here.
    for (const char* sola : {"tappa", "esercizi", "codice", "soluzioni"})
        if (parser.isSet(QLatin1String(sola)) && !parser.isSet(scheda))
            return QStringLiteral("--%1 vale solo con --scheda").arg(QLatin1String(sola));
    if (!parser.isSet(scheda))
        return std::nullopt;
    schede::RichiestaRiga richiesta;
    richiesta.file = parser.value(scheda).toStdString();
    // "--scheda=" passes the parser with an empty value.
    if (richiesta.file.empty())
        return QStringLiteral("--scheda vuole il nome del file PDF da scrivere");
    if (parser.isSet(QStringLiteral("tappa"))) {
        const QString valore = parser.value(QStringLiteral("tappa"));
        richiesta.tappa = schede::tappaDaTesto(valore.toStdString());
        if (!richiesta.tappa)
            return QStringLiteral("--tappa vuole un numero da 1 a 7, non «%1»").arg(valore);
        // A sheet is of one or the other: a level chosen beside a step would be dropped
        // without a word.
        if (parser.isSet(QStringLiteral("livello")))
            return QStringLiteral("--tappa e --livello non vanno insieme: la scheda è di una "
                                  "tappa del percorso o di un livello");
    }
    if (parser.isSet(QStringLiteral("esercizi"))) {
        const QString valore = parser.value(QStringLiteral("esercizi"));
        const std::optional<int> quantita = schede::quantitaDaTesto(valore.toStdString());
        if (!quantita)
            return QStringLiteral("--esercizi vuole 10, 20 o 30, non «%1»").arg(valore);
        // Without --esercizi, the quantity stays as RichiestaRiga sets it.
        richiesta.quantita = *quantita;
    }
    if (parser.isSet(QStringLiteral("codice"))) {
        const QString valore = parser.value(QStringLiteral("codice"));
        richiesta.codice = schede::codiceDaTesto(valore.toStdString());
        if (!richiesta.codice)
            return QStringLiteral("--codice vuole un numero da 1 a 9999, non «%1»").arg(valore);
    }
    richiesta.soluzioni = parser.isSet(QStringLiteral("soluzioni"));
    // Reached only after every check passed, so any error leaves riga.scheda empty.
    riga.scheda = richiesta;
    return std::nullopt;
}

// Flushed at once so the text is complete in the stream when the caller reads it.
void scrivi(std::ostream& stream, const QString& text) {
    stream << text.toStdString() << std::flush;
}

} // namespace

// Each choice replaces its field only when given: --senza-suoni can only turn the sounds off and
// --mirato can only turn the training on, so an absent switch keeps the user's value. The result
// then goes through game::valide.
game::Impostazioni Ritocchi::applica(game::Impostazioni impostazioni) const {
    if (durata)
        impostazioni.durata = *durata;
    if (livello)
        impostazioni.livello = *livello;
    if (senzaSuoni)
        impostazioni.suoni = false;
    if (mirato)
        impostazioni.mirato = true;
    return game::valide(impostazioni);
}

// The order is the rule: the run's choices first, the school's fixed values last, so a fixed value
// always wins.
game::Impostazioni Ritocchi::applica(const game::Impostazioni& impostazioni,
                                     const game::Fissate& fissate) const {
    return game::conFissate(applica(impostazioni), fissate);
}

// Only a real conflict is reported: "--minuti 15" when the school fixes 15 prints nothing, and
// --senza-suoni counts only when the school fixes the sounds on. --mirato and --percorso are never
// reported.
std::string Ritocchi::nonValgono(const game::Fissate& fissate) const {
    std::string out;
    const auto line = [&out](const char* option, const char* why) {
        out += std::string("quorvani: ") + option + " non vale: " + why + " dalla scuola.\n";
    };
    if (durata && fissate.durata && *fissate.durata != *durata)
        line("--minuti", "la durata è scelta");
    if (livello && fissate.livello && *fissate.livello != *livello)
        line("--livello", "il livello è scelto");
    if (senzaSuoni && fissate.suoni && *fissate.suoni)
        line("--senza-suoni", "i suoni sono scelti");
    return out;
}

game::Impostazioni impostazioniDellaPartita(const Ritocchi& ritocchi) {
    // The user's own values, then the run's choices, then the school's: its file read once.
    QSettings store = archivio();
    // caricaImpostazioni(store) gives the user's values alone; the school's values come only from
    // caricaFissate, applied last.
    return ritocchi.applica(caricaImpostazioni(store), caricaFissate());
}

QString uso() {
    QString text = QStringLiteral("Uso: quorvani [opzioni]\n"
                                  "     quorvani --scheda FILE [--livello L | --tappa K] "
                                  "[--esercizi N] [--codice N] [--soluzioni]\n\n"
                                  "Gioca con le quorvani: espressioni con le parentesi, una dopo "
                                  "l'altra, contro il tempo.\n\nOpzioni:\n");
    // The first column is "-h, --help" or four spaces then "--minuti N", padded to 20 characters
    // so the descriptions line up; a longer column is not cut, only the text after it moves right.
    for (const Opzione& o : kOpzioni) {
        QString colonna =
            o.breve ? QStringLiteral("-%1, ").arg(QLatin1String(o.breve)) : QStringLiteral("    ");
        colonna += QStringLiteral("--") + QLatin1String(o.nome);
        if (o.valore)
            colonna += QLatin1Char(' ') + QLatin1String(o.valore);
        text += QStringLiteral("  ") + colonna.leftJustified(20) + QLatin1Char(' ') +
                QString::fromUtf8(o.aiuto) + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\nLe opzioni valgono solo per questa volta: le impostazioni del menu Scuola non\n"
        "cambiano. Il record si registra solo nelle partite di 15 minuti al livello 3.\n"
        "Con --scheda il gioco non si apre: scrive la scheda, ne scrive il codice ed esce.\n");
    return text;
}

// The checks run in a fixed order: parse failure, stray argument, --help, --version, then the
// values. So "--help --minuti 7" prints the help and exits 0 without looking at the 7.
Riga leggiRiga(const QStringList& argomenti, std::ostream& out, std::ostream& err) {
    QCommandLineParser parser;
    // "-minuti 10" works like "--minuti 10", and an error names the whole word.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Opzione& o : kOpzioni) {
        QStringList nomi{QLatin1String(o.nome)};
        if (o.breve)
            nomi.prepend(QLatin1String(o.breve));
        parser.addOption(o.valore ? QCommandLineOption(nomi, QString(), QLatin1String(o.valore))
                                  : QCommandLineOption(nomi));
    }
    // The placeholder value name "x" makes the parser take the next argument as the Qt option's
    // value; nothing is read from it here, and argv stays as it was for QApplication.
    for (const char* q : kQtConValore)
        parser.addOption(QCommandLineOption(QLatin1String(q), QString(), QStringLiteral("x")));
    for (const char* q : kQtSenzaValore)
        parser.addOption(QCommandLineOption(QLatin1String(q)));

    Riga riga;
    // Prints the message and the usage on `err`, sets the error exit code and returns `riga` as it
    // stands.
    const auto errore = [&](const QString& messaggio) {
        scrivi(err, QStringLiteral("quorvani: %1\n\n").arg(messaggio) + uso());
        riga.esci = kUscitaErrore;
        return riga;
    };

    if (!parser.parse(argomenti))
        return errore(erroreDi(parser, argomenti));
    if (!parser.positionalArguments().isEmpty())
        return errore(QStringLiteral("argomento non previsto: «%1»")
                          .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(QStringLiteral("help"))) {
        scrivi(out, uso());
        riga.esci = 0;
        return riga;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        scrivi(out, QStringLiteral("quorvani %1\n").arg(QLatin1String(QUORVANI_VERSION)));
        riga.esci = 0;
        return riga;
    }
    if (parser.isSet(QStringLiteral("minuti"))) {
        const QString valore = parser.value(QStringLiteral("minuti"));
        riga.ritocchi.durata = game::durataDaTesto(valore.toStdString());
        // durataDaTesto gives no value for a text outside the accepted set, such as "7".
        if (!riga.ritocchi.durata)
            return errore(
                QStringLiteral("--minuti vuole 5, 10, 15, 20, 30 o 0 (senza limite), non «%1»")
                    .arg(valore));
    }
    if (parser.isSet(QStringLiteral("livello"))) {
        const QString valore = parser.value(QStringLiteral("livello"));
        riga.ritocchi.livello = game::livelloDaTesto(valore.toStdString());
        if (!riga.ritocchi.livello)
            return errore(QStringLiteral("--livello vuole 1, 2 o 3, non «%1»").arg(valore));
    }
    riga.ritocchi.senzaSuoni = parser.isSet(QStringLiteral("senza-suoni"));
    riga.ritocchi.mirato = parser.isSet(QStringLiteral("mirato"));
    riga.ritocchi.percorso = parser.isSet(QStringLiteral("percorso"));
    // Runs after --minuti and --livello, so a bad level is reported before any sheet error.
    if (const std::optional<QString> sbaglio = leggiScheda(parser, riga))
        return errore(*sbaglio);
    return riga;
}

Riga leggiRiga(int argc, char** argv) {
    // Started from the menu, the game has no options: nothing to read or print, and no C++
    // stream made, whose locale would otherwise be set up at every start.
    if (argc <= 1)
        return {};
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    // Not the standard streams: <iostream> sets them up at every start, options or none.
    std::ostringstream out, err;
    Riga riga = leggiRiga(argomenti, out, err);
    std::fputs(out.str().c_str(), stdout);
    std::fputs(err.str().c_str(), stderr);
    // Flushes every C stream, so both texts are out before main returns *esci or goes on.
    std::fflush(nullptr);
    return riga;
}

} // namespace scuola
