#include "progressi/avvioprogressi.h"

#include "assets/assets.h"
#include "avvioqt/avvioqt.h"
#include "progressi/progressi.h"
#include "record/record.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace progressi {

int esegui(QApplication& app, const std::function<void(Progressi&)>& mostrata) {
    // As the game: the same names and desktop id, style, faces and language of the boxes, and
    // the same icon, so that the desktop and the child see one application.
    avvioqt::prepara();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(assets::kWindowIcon)));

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
