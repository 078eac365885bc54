#include "gioco/avvio.h"

#include "avvioqt/avvioqt.h"
#include "classe/lancio.h"
#include "generator/generator.h"
#include "gioco/accanto.h"
#include "gioco/programma.h"
#include "platform/animatedpointer.h"
#include "platform/canberrasounds.h"
#include "platform/clock.h"
#include "platform/datafolders.h"
#include "platform/firstframe.h"
#include "platform/segnali.h"

#include <QApplication>
#include <chrono>
#include <random>

namespace avvio {

namespace {

constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";
bool noSharedMemorySet = false;

} // namespace

void prepareEnvironment() {
    // The countdown repaints its label every second. Painted through shared memory, Qt first
    // waits for the X server to say it has read the label's last frame: a round trip that wakes
    // two threads of the game every second, idle or not. Through the socket the label's few
    // pixels go with no answer awaited, and the game sleeps between ticks.
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        qputenv(kNoSharedMemory, "1");
        noSharedMemorySet = true;
    }
}

void prepareApplication() {
    if (noSharedMemorySet) { // read by now: the programs the game starts go without it
        qunsetenv(kNoSharedMemory);
        noSharedMemorySet = false;
    }
    avvioqt::prepara();
    // The start-up's boxes come before the window; only closing the window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu bar is part of the window's layout: it stays in the window on desktops with a
    // global menu too, and the start-up does not wait for the session bus to ask about one.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}

int run(QApplication& app, Dialogs& dialogs, Ending& ending, const scuola::Ritocchi& ritocchi,
        const std::function<void(Programma&)>& started) {
    platform::SystemClock clock;
    std::vector<std::string> folders;
    for (const QString& folder : platform::dataFolders())
        folders.push_back(folder.toStdString());
    platform::CanberraSounds sounds(std::move(folders));
    platform::AnimatedPointer pointer(platform::dataFile("numeri.ani"));
    generator::UniformRandom random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    World world{dialogs, clock, sounds, pointer, ending, random, record::processEnvironment()};

    Programma programma(world, ritocchi);
    QObject::connect(&programma, &Programma::finito, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // Ctrl+C or a SIGTERM ends the game as closing its window does, nothing saved, and at
    // once, whatever box is open and whatever the sound server does.
    const platform::SegnaliDiFine segnali([&ending] { ending.endNow(); });
    if (ritocchi.percorso)
        programma.startPercorso();
    else
        programma.start();
    // The sound server is met once the first frame is on screen; no verdict comes sooner.
    // So are the games an earlier run left pending for the class server, on a worker.
    // With --percorso the path may have been closed before any game: then nothing waits.
    if (programma.tavola() != nullptr)
        afterFirstFrame(programma.tavola(), [&sounds, &programma] {
            sounds.prepare();
            if (programma.tavola() && !programma.tavola()->dirsistema().empty())
                classe::inviaInDisparte(accanto::programmaClasse(),
                                        programma.tavola()->dirsistema());
        });
    if (started)
        started(programma);
    const int status = app.exec();
    // The window was closed: the program ends the way every other way out ends it, without the
    // libraries' exit-time destructors, which a sound worker left in a hung server may still
    // be using.
    ending.endNow();
    return status;
}

} // namespace avvio
