// The reference of the start-up benchmark: one QMainWindow holding one QLabel and nothing
// else, built with the game's flags. It reports when its label was first painted and quits
// (with --stay it stays up, for the idle figure).
#include "bench/paintstamp.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel("50*(85-(3*5)-(2+(2+1)))", &window);
    window.setCentralWidget(label);
    PaintStamp watch(stay, [](QObject*) { return true; });
    label->installEventFilter(&watch);
    window.move(0, 0);
    window.show();
    return app.exec();
}
