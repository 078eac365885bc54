/*
 * Works out where the game's companions lie and loads the printing module with dlopen, resolving
 * its two entry points by name. `stampa` keeps the first complete load in a function-local static,
 * so later calls return it without looking at their folders; a failed load hands back null entry
 * points with an Italian reason and leaves the static empty, so the next call searches again.
 */
#include "gioco/accanto.h"

#include "classe/lancio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace accanto {

namespace {

const QString kModulo = QStringLiteral(QUORVANI_STAMPA_FILE);

QString nonDisponibile(const QString& perche) {
    return QStringLiteral("La stampa delle schede non è disponibile: ") + perche;
}

} // namespace

QStringList cartelle() {
    // The program's file as the system knows it, links followed.
    const QDir qui = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir();
    // filePath joins the libexec folder to the program's own folder, and cleanPath folds the
    // joined path into a plain one.
    return {qui.path(), QDir::cleanPath(qui.filePath(QStringLiteral(QUORVANI_LIBEXEC_DIR)))};
}

// Unlike `cartelle`, this reads the application object's folder, so it needs a QCoreApplication to
// exist.
std::string programmaClasse() {
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') +
            QLatin1String(classe::kProgramma))
        .toStdString();
}

Stampa stampa(const QStringList& cartelle) {
    static Stampa caricata;
    // A non-null `dialogo` marks a finished load: the static is only assigned once both symbols
    // resolved.
    if (caricata.dialogo != nullptr)
        return caricata;
    for (const QString& cartella : cartelle) {
        const QString file = QDir(cartella).filePath(kModulo);
        if (!QFileInfo::exists(file))
            continue;
        // Never closed: the game may open the dialog again at any time.
        void* modulo = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        Stampa voci;
        if (modulo != nullptr) {
            voci.dialogo = reinterpret_cast<decltype(voci.dialogo)>(
                ::dlsym(modulo, "quorvani_stampa_dialogo"));
            voci.riga =
                reinterpret_cast<decltype(voci.riga)>(::dlsym(modulo, "quorvani_stampa_riga"));
        }
        // A file that exists but will not load, or lacks either symbol, ends the search here; the
        // later folders are not tried.
        if (voci.dialogo == nullptr || voci.riga == nullptr) {
            if (modulo != nullptr)
                ::dlclose(modulo);
            return {nullptr, nullptr,
                    nonDisponibile(QStringLiteral("il file %1 non si può caricare").arg(kModulo))};
        }
        caricata = voci;
        return caricata;
    }
    // No folder held the module's file.
    return {nullptr, nullptr, nonDisponibile(QStringLiteral("manca il file %1").arg(kModulo))};
}

} // namespace accanto
