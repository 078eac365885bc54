// quorvani: arithmetic expressions with brackets, one after another, for fifteen minutes.
#include "window/avvio.h"
#include "window/platform/dialogs.h"
#include "window/platform/ending.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    avvio::WarmUp warmUp;
    QApplication app(argc, argv);
    avvio::prepareApplication();
    platform::QtDialogs dialogs;
    platform::ProcessEnding ending;
    return avvio::run(app, dialogs, ending);
}
