#include "window/avvioprogressi.h"

#include "assets/assets.h"
#include "record/record.h"
#include "window/progressi.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>

namespace progressi {

int esegui(QApplication& app, const std::function<void(Progressi&)>& mostrata) {
    // As the game: no display name, which X11 would append to the caption; the same style,
    // language of the boxes and icon, so that the window looks part of the game.
    QApplication::setApplicationName(QStringLiteral("quorvani"));
    QApplication::setDesktopFileName(QStringLiteral("quorvani"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(assets::kWindowIcon)));
    QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtItalian);

    QString cartella = app.arguments().value(1);
    if (cartella.isEmpty()) {
        const record::SystemDir dir = record::GetSystemDir();
        if (dir.dir.empty()) {
            std::fprintf(stderr, "quorvani-progressi: %s\n", dir.error.c_str());
            return 1;
        }
        cartella = QString::fromStdString(dir.dir);
    }
    Progressi finestra(cartella);
    finestra.show();
    if (mostrata)
        mostrata(finestra);
    return app.exec();
}

} // namespace progressi
