/*
 * Tests the guard that keeps one running copy per server name. A first start listens. A later
 * plain start asks the running copy to raise itself and does not listen. A start with takeover
 * makes the running copy quit and listens in its place. init picks a fresh name for each test and
 * cleanup removes its server, so tests never meet each other's listener. The last tests check
 * which arguments ask for takeover and the default name's prefix.
 */
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include "gui/main/SingleInstance.h"

using namespace halyard;

class SingleInstanceTest : public QObject {
    Q_OBJECT

  private:
    QString name_;

  private slots:
    void init() {
        // Id128 gives the uuid without braces or dashes.
        name_ = QStringLiteral("halyard-test-") + QUuid::createUuid().toString(QUuid::Id128);
    }
    // removeServer clears anything left under the name, even when a test fails midway.
    void cleanup() { QLocalServer::removeServer(name_); }

    void firstStartListens() {
        SingleInstance first(name_);
        QCOMPARE(first.start(false), SingleInstance::Outcome::Primary);
        QVERIFY(first.listening());
    }

    void secondStartRaisesTheFirstAndEnds() {
        SingleInstance first(name_);
        QCOMPARE(first.start(false), SingleInstance::Outcome::Primary);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QSignalSpy quit(&first, &SingleInstance::quitRequested);

        SingleInstance second(name_);
        QCOMPARE(second.start(false), SingleInstance::Outcome::HandedOver);
        QVERIFY(!second.listening());

        // The request reaches first through the event loop, so QTRY waits for the signal.
        QTRY_COMPARE(raised.size(), 1);
        QCOMPARE(quit.size(), 0);
    }

    void serviceStartAsksTheFirstToQuitAndTakesOver() {
        SingleInstance first(name_);
        QCOMPARE(first.start(false), SingleInstance::Outcome::Primary);
        QSignalSpy quit(&first, &SingleInstance::quitRequested);

        SingleInstance second(name_);
        // start(true) gives Primary even though first was already listening.
        QCOMPARE(second.start(true), SingleInstance::Outcome::Primary);
        QVERIFY(second.listening());
        QTRY_COMPARE(quit.size(), 1);

        // From now on later starts reach the new copy.
        QSignalSpy raisedSecond(&second, &SingleInstance::raiseRequested);
        SingleInstance third(name_);
        QCOMPARE(third.start(false), SingleInstance::Outcome::HandedOver);
        QTRY_COMPARE(raisedSecond.size(), 1);
    }

    void serviceWithNoCopyRunningJustStarts() {
        SingleInstance only(name_);
        QCOMPARE(only.start(true), SingleInstance::Outcome::Primary);
        QVERIFY(only.listening());
    }

    void socketLeftBehindDoesNotBlock() {
        // A copy that died leaves its socket file behind.
        QFile stale(QDir::tempPath() + QLatin1Char('/') + name_);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance next(name_);
        QCOMPARE(next.start(false), SingleInstance::Outcome::Primary);
        QVERIFY(next.listening());
    }

    void takeOverWord_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("takeOver");
        QTest::newRow("plain") << QStringList{"halyard"} << false;
        QTest::newRow("service") << QStringList{"halyard", "service"} << true;
        // The word is matched as a case-sensitive substring, so --as-service-now counts and
        // SERVICE does not.
        QTest::newRow("inside a word") << QStringList{"halyard", "--as-service-now"} << true;
        QTest::newRow("letter case counts") << QStringList{"halyard", "SERVICE"} << false;
    }

    void takeOverWord() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, takeOver);
        QCOMPARE(SingleInstance::wantsTakeOver(arguments), takeOver);
    }

    void defaultNameIsPerUser() {
        QVERIFY(SingleInstance::defaultServerName().startsWith(QStringLiteral("Corvane Halyard-")));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
