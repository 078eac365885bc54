#include "progressi/unica.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// What a later start says, and what the first answers once its window is shown.
constexpr char kMostra[] = "mostra\n";
constexpr char kFatto[] = "fatto\n";

} // namespace

QString Unica::indirizzoPredefinito() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/quorvani-progressi");
}

Unica::Unica(QString indirizzo, QObject* parent)
    : QObject(parent), indirizzo_(std::move(indirizzo)),
      lock_(indirizzo_ + QStringLiteral(".lock")) {
    // Held for as long as the window is open, however long: only a holder that died
    // leaves a lock another start may take.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &Unica::rispondi);
}

bool Unica::prendi() {
    if (!lock_.tryLock(0))
        return false;
    // Whatever socket is still there was left by a holder that died: the lock is ours.
    QLocalServer::removeServer(indirizzo_);
    return server_.listen(indirizzo_);
}

bool Unica::chiama(int attesaMs) {
    const QDeadlineTimer deadline(attesaMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(indirizzo_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kMostra);
            if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                QByteArray answer;
                while (!answer.contains('\n') &&
                       socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                    answer += socket.readAll();
                return answer == kFatto;
            }
        }
        // The holder may not listen yet: it has only just taken the lock.
        QThread::msleep(50);
    }
    return false;
}

void Unica::rispondi() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kMostra) {
                emit chiamata();
                socket->write(kFatto);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
