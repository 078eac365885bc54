#include "window/avvio.h"

#include "generator/generator.h"
#include "window/caratteri.h"
#include "window/platform/animatedpointer.h"
#include "window/platform/canberrasounds.h"
#include "window/platform/clock.h"
#include "window/platform/datafolders.h"
#include "window/platform/firstframe.h"
#include "window/platform/segnali.h"
#include "window/programma.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <chrono>
#include <random>

#ifdef QUORVANI_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace avvio {

WarmUp::WarmUp() {
#ifdef QUORVANI_FONTCONFIG
    // Parsing the configuration files and loading the font caches takes a few milliseconds
    // that the first text of the window would otherwise wait for; Qt's own later call finds
    // the configuration ready. Fontconfig makes its configuration safely from any thread.
    thread_ = std::thread([] { FcInit(); });
#endif
}

WarmUp::~WarmUp() {
    if (thread_.joinable())
        thread_.join();
}

void prepareApplication() {
    QApplication::setApplicationName("quorvani");
    // No display name: on X11 Qt would append it to every caption the desktop shows, and the
    // window's caption is the game's own ("Giocare con le quorvani", or the time left).
    QApplication::setDesktopFileName("io.github.quorvani.quorvani");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The start-up's boxes come before the window; only closing the window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu bar is part of the window's layout: it stays in the window on desktops with a
    // global menu too, and the start-up does not wait for the session bus to ask about one.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    caratteri::registerFonts();
    // The game speaks Italian whatever the locale: so do the buttons of its boxes.
    static QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtItalian);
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
    programma.start();
    // The sound server is met once the first frame is on screen; no verdict comes sooner.
    afterFirstFrame(programma.tavola(), [&sounds] { sounds.prepare(); });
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
