// Answers the next question box as a person would: once a QMessageBox shows among the
// top-level windows, its button is clicked by the text it shows, or Esc is pressed on it, or it
// is closed as a window manager closes it. For the tests that must go through the real box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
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

// Every answer that must keep what the question is about: all but "Cancella".
inline constexpr Gesto kGestiCheTengono[] = {Gesto::Annulla, Gesto::Esc, Gesto::Chiudi};

// Answers `box` with `gesto` as a person would.
inline void rispondi(QMessageBox* box, Gesto gesto) {
    switch (gesto) {
    case Gesto::Cancella:
    case Gesto::Annulla: {
        const QString testo =
            gesto == Gesto::Cancella ? QStringLiteral("Cancella") : QStringLiteral("Annulla");
        for (QPushButton* b : box->findChildren<QPushButton*>())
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
}

// Presses `bottone`, whose click asks a question in a modal box, answers the box with `gesto`
// once it shows among the top-level windows (from inside the box's own event loop), and gives
// back what the box showed; unseen when the click asked nothing.
inline DomandaVista premiERispondi(QAbstractButton* bottone, Gesto gesto) {
    DomandaVista vista;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
                box = b;
        if (box == nullptr)
            return;
        watch.stop();
        vista.vista = true;
        vista.titolo = box->windowTitle().toStdString();
        vista.testo = box->text().toStdString();
        QList<QPushButton*> shown = box->findChildren<QPushButton*>();
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QPushButton* b : shown)
            if (b->isVisible())
                vista.bottoni.push_back(b->text().remove(QLatin1Char('&')).toStdString());
        // A box that stays open after the gesture would hold the test in its loop for good: it
        // is failed and closed with no button pressed.
        QTimer::singleShot(5000, box, [box, gesto] {
            if (box->isVisible()) {
                ADD_FAILURE() << "the box stayed open after " << nomeGesto(gesto);
                box->done(0);
            }
        });
        rispondi(box, gesto);
    });
    watch.start();
    QTest::mouseClick(bottone, Qt::LeftButton);
    return vista;
}

} // namespace support
