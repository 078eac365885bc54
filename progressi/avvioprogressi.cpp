#include "progressi/avvioprogressi.h"

#include "assets/assets.h"
#include "avvioqt/avvioqt.h"
#include "progressi/progressi.h"
#include "progressi/unica.h"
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
            std::fprintf(stderr, "quorvani-progressi: %s\n", dir.errore.c_str());
            return 1;
        }
        cartella = QString::fromUtf8(dir.dir);
    }
    // One window per account: a start while one is open brings that one to the front and
    // ends. Should the holder of the place not answer, this start opens a window of its own.
    Unica unica(Unica::indirizzoPredefinito());
    if (!unica.prendi() && unica.chiama())
        return 0;
    Progressi finestra(cartella);
    QObject::connect(&unica, &Unica::chiamata, &finestra, &Progressi::inPrimoPiano);
    finestra.show();
    if (mostrata)
        mostrata(finestra);
    return app.exec();
}

} // namespace progressi
