// The command line, in-process and as a process of its own.
#include "scuola_test.h"

namespace {

using namespace scuola_test;

// The parse result together with everything the parser wrote to its two streams.
struct Parsed {
    scuola::Riga riga;
    std::string out;
    std::string err;
};

Parsed parse(QStringList args) {
    // The first entry stands where argv[0] stands, so the options start at the second.
    args.prepend("quorvani");
    std::ostringstream out, err;
    // leggiRiga gets string streams, so its output can be compared exactly, and nothing reaches
    // the real terminal.
    Parsed p{scuola::leggiRiga(args, out, err), {}, {}};
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
    // Each spelling of help must end with code 0, with the usage on the output stream and nothing
    // on the error stream.
    for (const char* help : {"--help", "-h", "-help"}) {
        SCOPED_TRACE(help);
        const Parsed p = parse({help});
        EXPECT_EQ(p.riga.esci, 0);
        EXPECT_EQ(p.out, scuola::uso().toStdString());
        EXPECT_EQ(p.err, "");
    }
    const std::string usage = scuola::uso().toStdString();
    // Every option the parser takes must be named in the usage text.
    for (const char* option :
         {"--minuti N", "--livello L", "--senza-suoni", "--mirato", "--version", "-h",
          "--scheda FILE", "--tappa K", "--esercizi N", "--codice N", "--soluzioni"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    const Parsed v = parse({"--version"});
    EXPECT_EQ(v.riga.esci, 0);
    EXPECT_EQ(v.out, "quorvani " QUORVANI_VERSION "\n");
    // --help still ends the run with 0 when it comes after a valid option.
    EXPECT_EQ(parse({"--minuti", "5", "--help"}).riga.esci, 0);
}

TEST(CommandLine, ChoicesForThisRun) {
    struct Row {
        QStringList args;
        Impostazioni expected; // on top of the defaults
    };
    // These cases accept "--opt value", "--opt=value" and a single dash, and with a repeated
    // option the last one wins: 5, then 20, gives 20. Qt's own options, such as -platform
    // offscreen and -reverse, are passed over as QApplication's and change nothing.
    const Row rows[] = {
        {{}, {}},
        {{"--minuti", "5"}, {5, Livello::Terzo, true, false}},
        {{"--minuti=30"}, {30, Livello::Terzo, true, false}},
        {{"-minuti", "10"}, {10, Livello::Terzo, true, false}},
        {{"--livello", "1"}, {15, Livello::Primo, true, false}},
        {{"--livello", "2", "--senza-suoni"}, {15, Livello::Secondo, false, false}},
        {{"--minuti", "5", "--minuti", "20"}, {20, Livello::Terzo, true, false}},
        {{"--mirato"}, {15, Livello::Terzo, true, false, true}},
        {{"--livello", "1", "-mirato"}, {15, Livello::Primo, true, false, true}},
        // Qt's own options are QApplication's.
        {{"-platform", "offscreen", "--livello", "3"}, {}},
        {{"-reverse"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Parsed p = parse(row.args);
        EXPECT_FALSE(p.riga.esci.has_value()) << p.err;
        // ritocchi holds only what was asked for, and applica lays those choices on whatever
        // settings it is given.
        EXPECT_EQ(p.riga.ritocchi.applica(Impostazioni{}), row.expected);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
    }
    // The run's choices go on top of the file's settings and leave the rest alone.
    const Parsed p = parse({"--senza-suoni"});
    // Only suoni changes. The 20 minutes, Primo and lavagna true pass through unchanged.
    EXPECT_EQ(p.riga.ritocchi.applica({20, Livello::Primo, true, true}),
              (Impostazioni{20, Livello::Primo, false, true}));
}

// --scheda asks for a sheet instead of a game, with its options or their defaults.
TEST(CommandLine, SchedaTakesTheSheetsChoices) {
    EXPECT_FALSE(parse({"--livello", "2"}).riga.scheda.has_value());
    // A file name with a space is a single argument. With no other sheet options, the sheet takes
    // 20 exercises, no code, no solutions and no tappa.
    const Parsed normale = parse({"--scheda", "a b.pdf"});
    EXPECT_FALSE(normale.riga.esci.has_value()) << normale.err;
    ASSERT_TRUE(normale.riga.scheda.has_value());
    EXPECT_EQ(normale.riga.scheda->file, "a b.pdf");
    EXPECT_EQ(normale.riga.scheda->quantita, 20);
    EXPECT_EQ(normale.riga.scheda->codice, std::nullopt);
    EXPECT_FALSE(normale.riga.scheda->soluzioni);
    EXPECT_EQ(normale.riga.scheda->tappa, std::nullopt);

    // "--codice 0042" reads as 42, so leading zeros are accepted here, while "--tappa 03" is
    // refused below.
    const Parsed scelta = parse({"--scheda=s.pdf", "--livello", "1", "--esercizi", "30", "--codice",
                                 "0042", "--soluzioni"});
    EXPECT_FALSE(scelta.riga.esci.has_value()) << scelta.err;
    ASSERT_TRUE(scelta.riga.scheda.has_value());
    EXPECT_EQ(scelta.riga.scheda->file, "s.pdf");
    EXPECT_EQ(scelta.riga.scheda->quantita, 30);
    EXPECT_EQ(scelta.riga.scheda->codice, 42);
    EXPECT_TRUE(scelta.riga.scheda->soluzioni);
    // --livello given with --scheda goes into ritocchi, not into the sheet.
    EXPECT_EQ(scelta.riga.ritocchi.applica(Impostazioni{}).livello, Livello::Primo);
    EXPECT_EQ(scelta.riga.scheda->tappa, std::nullopt);
    EXPECT_EQ(scelta.out, "");
    EXPECT_EQ(scelta.err, "");

    // A sheet of a step of the path instead of a level.
    struct Row {
        QStringList args;
        int tappa;
    };
    // --tappa may come before --scheda, and may sit beside --codice or --soluzioni.
    const Row rows[] = {
        {{"--scheda", "t.pdf", "--tappa", "1"}, 1},
        {{"--tappa=7", "--scheda", "t.pdf", "--codice", "5"}, 7},
        {{"--scheda", "t.pdf", "-tappa", "3", "--soluzioni"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Parsed p = parse(row.args);
        EXPECT_FALSE(p.riga.esci.has_value()) << p.err;
        ASSERT_TRUE(p.riga.scheda.has_value());
        EXPECT_EQ(p.riga.scheda->tappa, row.tappa);
        EXPECT_EQ(p.riga.scheda->file, "t.pdf");
        EXPECT_EQ(p.err, "");
    }
}

// The school's fixed values hold over the command line too: a child who types --minuti 1 in a
// terminal still plays the school's length, and is told so; what the school leaves free the
// command line still chooses.
TEST_F(SchoolFile, FixedValuesHoldOverTheCommandLine) {
    writeUserFile("[General]\ndurata=30\nlivello=1\n");
    // The user's file gives 30 minutes and level 1. The school fixes 10 minutes and sounds on, and
    // leaves the level free.
    writeSchoolFile("[fissate]\ndurata=10\nsuoni=true\n");
    const Parsed p = parse({"--minuti", "5", "--livello", "2", "--senza-suoni"});
    ASSERT_FALSE(p.riga.esci.has_value()) << p.err;
    // For each field, a fixed value beats the command line, and the command line beats the file:
    // 10 despite --minuti 5, Secondo over the file's Primo, sounds on despite --senza-suoni.
    const Impostazioni game = scuola::impostazioniDellaPartita(p.riga.ritocchi);
    EXPECT_EQ(game.durata, 10);
    EXPECT_EQ(game.livello, Livello::Secondo);
    EXPECT_TRUE(game.suoni);
    // Each option that the school overrides gets one line. --livello is not listed, because the
    // school leaves the level free.
    EXPECT_EQ(p.riga.ritocchi.nonValgono(scuola::caricaFissate()),
              "quorvani: --minuti non vale: la durata è scelta dalla scuola.\n"
              "quorvani: --senza-suoni non vale: i suoni sono scelti dalla scuola.\n");
    // Asking for what the school fixed anyway is no conflict; without a school file the
    // command line has its way.
    EXPECT_EQ(parse({"--minuti", "10"}).riga.ritocchi.nonValgono(scuola::caricaFissate()), "");
    // With the school file gone, the same ritocchi give the asked-for 5 minutes and no warnings.
    QFile::remove(schoolFile());
    EXPECT_EQ(scuola::impostazioniDellaPartita(p.riga.ritocchi).durata, 5);
    EXPECT_EQ(p.riga.ritocchi.nonValgono(scuola::caricaFissate()), "");
}

TEST(CommandLine, MistakesSayWhatIsWrongInItalianAndEndWithTwo) {
    struct Row {
        QStringList args;
        const char* message;
    };
    // "--" ends the options, so the --help after it is a plain argument and is refused.
    // "--minuti=" is the empty value «». Without --scheda, the sheet options are refused, and
    // "--tappa 2 --livello 1" names the missing --scheda rather than the clash.
    const Row rows[] = {
        {{"--boh"}, "quorvani: opzione sconosciuta: --boh\n"},
        {{"-x"}, "quorvani: opzione sconosciuta: -x\n"},
        {{"--minuti"}, "quorvani: manca il valore dopo --minuti\n"},
        {{"--livello", "2", "--livello"}, "quorvani: manca il valore dopo --livello\n"},
        {{"--minuti", "7"},
         "quorvani: --minuti vuole 5, 10, 15, 20, 30 o 0 (senza limite), non «7»\n"},
        {{"--minuti", "quindici"},
         "quorvani: --minuti vuole 5, 10, 15, 20, 30 o 0 (senza limite), non «quindici»\n"},
        {{"--minuti", "-5"},
         "quorvani: --minuti vuole 5, 10, 15, 20, 30 o 0 (senza limite), non «-5»\n"},
        {{"--minuti="}, "quorvani: --minuti vuole 5, 10, 15, 20, 30 o 0 (senza limite), non «»\n"},
        {{"--livello", "4"}, "quorvani: --livello vuole 1, 2 o 3, non «4»\n"},
        {{"--livello", "Primo"}, "quorvani: --livello vuole 1, 2 o 3, non «Primo»\n"},
        {{"--senza-suoni=no"}, "quorvani: --senza-suoni non vuole un valore\n"},
        {{"--mirato=1"}, "quorvani: --mirato non vuole un valore\n"},
        {{"partita"}, "quorvani: argomento non previsto: «partita»\n"},
        {{"--", "--help"}, "quorvani: argomento non previsto: «--help»\n"},
        {{"--scheda"}, "quorvani: manca il valore dopo --scheda\n"},
        {{"--scheda="}, "quorvani: --scheda vuole il nome del file PDF da scrivere\n"},
        {{"--scheda", "s.pdf", "--esercizi", "25"},
         "quorvani: --esercizi vuole 10, 20 o 30, non «25»\n"},
        {{"--scheda", "s.pdf", "--codice", "10000"},
         "quorvani: --codice vuole un numero da 1 a 9999, non «10000»\n"},
        {{"--esercizi", "10"}, "quorvani: --esercizi vale solo con --scheda\n"},
        {{"--minuti", "5", "--soluzioni"}, "quorvani: --soluzioni vale solo con --scheda\n"},
        {{"--scheda", "s.pdf", "--tappa", "8"},
         "quorvani: --tappa vuole un numero da 1 a 7, non «8»\n"},
        {{"--scheda", "s.pdf", "--tappa", "x"},
         "quorvani: --tappa vuole un numero da 1 a 7, non «x»\n"},
        {{"--scheda", "s.pdf", "--tappa", "03"},
         "quorvani: --tappa vuole un numero da 1 a 7, non «03»\n"},
        {{"--scheda", "s.pdf", "--tappa", "2", "--livello", "1"},
         "quorvani: --tappa e --livello non vanno insieme: la scheda è di una tappa del percorso "
         "o di un livello\n"},
        {{"--tappa", "2"}, "quorvani: --tappa vale solo con --scheda\n"},
        {{"--tappa", "2", "--livello", "1"}, "quorvani: --tappa vale solo con --scheda\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Parsed p = parse(row.args);
        // Every mistake ends with kUscitaErrore, which ExitCodesAndStreams sees as code 2 from the
        // real process.
        EXPECT_EQ(p.riga.esci, scuola::kUscitaErrore);
        EXPECT_EQ(p.out, "");
        // The message's own newline, plus the one added here, leaves a blank line before the
        // usage.
        EXPECT_EQ(p.err, std::string(row.message) + "\n" + scuola::uso().toStdString());
    }
}

// The real thing: a program that reads its command line like the game, run as a process with
// no display and a private config folder.
class CommandLineProcess : public testing::Test {
  protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };

    // The child reads its user folder from the fixture's temporary folder, and inherits the
    // private XDG_CONFIG_DIRS that main set. With the display variables removed, it has to parse
    // and print without any window system.
    Result run(const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config_.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.start(QUORVANI_RIGA_PROVA, args);
        // A run that hangs fails this check after 20 seconds instead of holding up the suite.
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString configFile() const { return config_.filePath("quorvani/quorvani.conf"); }

    // A fresh temporary folder for each test, since each test builds its own fixture.
    QTemporaryDir config_;
};

// Whatever a prankster leaves where the settings file should be, the run starts at once with
// the defaults, and the odd thing is moved aside instead of being opened.
TEST_F(CommandLineProcess, AnOddThingInPlaceOfTheSettingsFileNeitherHangsNorIsRead) {
    struct Row {
        const char* kind;
        std::function<bool(const QString&)> make;
    };
    // Each of these would trap a plain open: a FIFO blocks while it has no writer, /dev/zero never
    // ends, and a link to itself cannot be resolved.
    const std::vector<Row> rows = {
        {"FIFO", [](const QString& p) { return ::mkfifo(p.toLocal8Bit().constData(), 0600) == 0; }},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"link to a device", [](const QString& p) { return QFile::link("/dev/zero", p); }},
        {"link that loops", [](const QString& p) { return QFile::link(p, p); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Each row starts from an empty folder, so only that row's odd thing is there.
        QDir(config_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(config_.filePath("quorvani")));
        ASSERT_TRUE(row.make(configFile()));
        const Result result = run({});
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, "durata=15 livello=3 suoni=1 lavagna=0 mirato=0 standard=1\n");
        // The odd entry must end up under exactly one new name that fits the pattern. The System
        // and Hidden filters let a FIFO or a dangling link be listed.
        const QStringList aside = QDir(config_.filePath("quorvani"))
                                      .entryList({"quorvani-estraneo-*.conf"},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    }
}

TEST_F(CommandLineProcess, ExitCodesAndStreams) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Uso: quorvani [opzioni]")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"-h"}).out, help.out);

    const Result version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "quorvani " QUORVANI_VERSION "\n");
    EXPECT_EQ(version.err, "");

    // An unknown option ends with 2 and nothing on the output stream. The error stream starts with
    // the message, a blank line and the usage.
    const Result unknown = run({"--colore", "rosso"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.startsWith("quorvani: opzione sconosciuta: --colore\n\nUso: quorvani"))
        << unknown.err.toStdString();

    const Result bad = run({"--minuti", "45"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(bad.err.startsWith(QString::fromUtf8("quorvani: --minuti vuole 5, 10, 15, 20, 30 "
                                                     "o 0 (senza limite), non «45»\n\nUso:")))
        << bad.err.toStdString();
}

// The run's choices sit on top of the file and never reach it.
TEST_F(CommandLineProcess, ChoicesHoldForThisRunOnly) {
    // With no arguments and no file, the run prints the defaults, and reading must not create the
    // file.
    const Result plain = run({});
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, "durata=15 livello=3 suoni=1 lavagna=0 mirato=0 standard=1\n");
    EXPECT_FALSE(QFile::exists(configFile())) << "reading created the settings file";

    // The file is written through a store at the very path the child reads as its user file.
    QSettings store(configFile(), QSettings::NativeFormat);
    ASSERT_TRUE(scuola::salvaImpostazioni(store, Impostazioni{20, Livello::Secondo, true, true}));
    QFile file(configFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const Result chosen = run({"--minuti", "5", "--livello", "1", "--senza-suoni", "--mirato"});
    EXPECT_EQ(chosen.code, 0) << chosen.err.toStdString();
    // lavagna=1 comes from the file, since no option touches it. Every other printed field here
    // comes from the options.
    EXPECT_EQ(chosen.out, "durata=5 livello=1 suoni=0 lavagna=1 mirato=1 standard=0\n");
    // A plain run afterwards prints the file's values, so none of the previous run's options were
    // saved.
    EXPECT_EQ(run({}).out, "durata=20 livello=2 suoni=1 lavagna=1 mirato=0 standard=0\n");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace

int main(int argc, char** argv) {
    // A private config folder for the whole program, set before Qt first looks for it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // And a private system folder, so that no school's file of this machine reaches a test.
    QTemporaryDir system;
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes Qt's own options out of argc and argv, so googletest sees only what is
    // left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
