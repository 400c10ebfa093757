#include "gui/main/SingleInstance.h"

#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>

namespace halyard {

namespace {
constexpr int kTimeoutMs = 1000;
const QByteArray kRaise = "raise\n";
const QByteArray kQuit = "quit\n";
}  // namespace

QString SingleInstance::defaultServerName() {
    return QStringLiteral("Corvane Halyard-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool SingleInstance::wantsTakeOver(const QStringList& arguments) {
    // The whole command line counts, as it did where the program came from.
    return arguments.join(QLatin1Char(' ')).contains(QStringLiteral("service"));
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::Outcome SingleInstance::start(bool takeOver) {
    if (sendToRunningCopy(takeOver ? kQuit : kRaise) && !takeOver) return Outcome::HandedOver;
    listen();
    return Outcome::Primary;
}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

bool SingleInstance::sendToRunningCopy(const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    socket.write(message);
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a copy that crashed, or by the copy that was
    // just told to quit, would block the name.
    if (!server_->listen(serverName_)) {
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] { readClient(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            readClient(client);
        }
    });
    return true;
}

void SingleInstance::readClient(QLocalSocket* client) {
    while (client->canReadLine()) {
        const QByteArray line = client->readLine(64);
        if (line == kRaise) emit raiseRequested();
        if (line == kQuit) emit quitRequested();
    }
    // Our own copies send one short line; anything longer is not ours.
    if (client->bytesAvailable() > 64) client->abort();
}

}  // namespace halyard
