#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace halyard {

// One running copy per user. The first copy listens on a local socket; a
// later start asks it to raise its window and ends, or, with "service" on
// its command line, asks it to quit and takes its place.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Outcome { Primary, HandedOver };

    // The per-user socket name derived from "Corvane Halyard".
    static QString defaultServerName();
    // True when the command line holds "service" anywhere (letter case counts).
    static bool wantsTakeOver(const QStringList& arguments);

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);

    // Primary: this copy now listens. HandedOver: another copy was asked to
    // come to the front and this one should end.
    Outcome start(bool takeOver);
    bool listening() const;
    const QString& serverName() const { return serverName_; }

  signals:
    void raiseRequested();
    void quitRequested();

  private:
    bool sendToRunningCopy(const QByteArray& message);
    bool listen();
    void readClient(QLocalSocket* client);

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

}  // namespace halyard
