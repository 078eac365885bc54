#include "avvioqt/avvioqt.h"

#include "avvioqt/caratteri.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#ifdef QUORVANI_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace avvioqt {

WarmUp::WarmUp() {
    // One heap for every thread: each thread that allocates would otherwise get a heap of
    // its own (glibc's arenas), and keep what it touched there, a few hundred kB for the
    // font configuration read below, tens of kB for the sound worker and the sound server's
    // client. The program's threads seldom allocate at once, so sharing costs no waiting.
    mallopt(M_ARENA_MAX, 1);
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

namespace {

const char* programmaSenzaSchermo = "quorvani";
const char* consiglio = "";

// Until the application stands, Qt speaks only of its platform plugins: their warnings are
// held back, and the fatal one that ends the start becomes an Italian sentence and status 1.
void primaDellApplicazione(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr,
                 "%s: non trovo uno schermo su cui aprire la finestra: manca una sessione "
                 "grafica (DISPLAY o WAYLAND_DISPLAY).\n%s\n",
                 programmaSenzaSchermo, consiglio);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void seNonCeSchermo(const char* programma, const char* comeAvviare) {
    programmaSenzaSchermo = programma;
    consiglio = comeAvviare;
    qInstallMessageHandler(primaDellApplicazione);
}

void prepara() {
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName(QStringLiteral("quorvani"));
    QApplication::setOrganizationName(QStringLiteral("quorvani"));
    // No display name: on X11 Qt would append it to every caption the desktop shows, and the
    // window's caption is the game's own ("Giocare con le quorvani", or the time left).
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    caratteri::registerFonts();
    // The game speaks Italian whatever the locale: so do the buttons of its boxes.
    static QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtItalian);
}

} // namespace avvioqt
