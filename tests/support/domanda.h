// Answers the next question box as a person would: once a QMessageBox shows among the
// top-level windows, its button is clicked by the text it shows, or Esc is pressed on it, or it
// is closed as a window manager closes it. For the tests that must go through the real box.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace support {

enum class Gesto { Cancella, Annulla, Esc, Chiudi };

inline const char* nomeGesto(Gesto g) {
    switch (g) {
    case Gesto::Cancella:
        return "\"Cancella\"";
    case Gesto::Annulla:
        return "\"Annulla\"";
    case Gesto::Esc:
        return "Esc";
    case Gesto::Chiudi:
        return "closing the box";
    }
    return "?";
}

// What the helper saw of the box it answered.
struct DomandaVista {
    bool vista = false;
    std::string titolo;
    std::string testo;
    std::vector<std::string> bottoni; // as shown, left to right on the screen
};

// Arms a watch that answers the next visible QMessageBox with `gesto`, in whatever event loop
// the box runs (a modal box's own). Without a box within 10 s the watch gives up and the
// returned record stays unseen.
inline std::shared_ptr<DomandaVista> rispondiAllaProssimaDomanda(Gesto gesto) {
    auto vista = std::make_shared<DomandaVista>();
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, gesto, vista, clock] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
                box = b;
        if (box == nullptr) {
            if (clock->elapsed() > 10000)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        // A box that stays open after the gesture would hold the test in its loop for good: it
        // is failed and closed with no button pressed.
        QTimer::singleShot(5000, qApp, [guarded = QPointer<QMessageBox>(box), gesto] {
            if (guarded != nullptr && guarded->isVisible()) {
                ADD_FAILURE() << "the box stayed open after " << nomeGesto(gesto);
                guarded->done(0);
            }
        });
        vista->vista = true;
        vista->titolo = box->windowTitle().toStdString();
        vista->testo = box->text().toStdString();
        QList<QPushButton*> shown = box->findChildren<QPushButton*>();
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QPushButton* b : shown)
            if (b->isVisible())
                vista->bottoni.push_back(b->text().remove(QLatin1Char('&')).toStdString());
        switch (gesto) {
        case Gesto::Cancella:
        case Gesto::Annulla: {
            const QString testo =
                gesto == Gesto::Cancella ? QStringLiteral("Cancella") : QStringLiteral("Annulla");
            for (QPushButton* b : shown)
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == testo) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button \"" << testo.toStdString() << "\" in the box";
            box->reject();
            return;
        }
        case Gesto::Esc:
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        case Gesto::Chiudi:
            box->close();
            return;
        }
    });
    timer->start();
    return vista;
}

} // namespace support
