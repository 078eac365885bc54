// One progress window per account: the first quorvani-progressi to start holds a lock file
// and listens on a local socket in the user's runtime folder; a later start asks it to show
// its window and ends, so that a child who clicks the menu twice meets one window.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class Unica : public QObject {
    Q_OBJECT

  public:
    // The socket of the account's window: quorvani-progressi in the user's runtime folder
    // ($XDG_RUNTIME_DIR, private to the user); the lock file is beside it, ".lock" added.
    static QString indirizzoPredefinito();

    // The place at `indirizzo`, not yet taken.
    explicit Unica(QString indirizzo, QObject* parent = nullptr);

    // Takes the place when no running program holds it (a lock left by a program that died
    // is taken over) and listens there; true when this program now holds it.
    bool prendi();

    // Asks the program that holds the place to show its window; true when it said it did
    // within `attesaMs` (it may still be starting: the request is tried again until then).
    bool chiama(int attesaMs = 3000);

  signals:
    // A later start asked for the window.
    void chiamata();

  private:
    void rispondi();

    QString indirizzo_;
    QLockFile lock_;
    QLocalServer server_;
};
