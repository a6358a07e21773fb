// Display tally heard by third-party receivers: the npm packages tsl-umd (3.1) and tsl-umd-v5
// (5.0), pinned by tests/tally's lockfile and run by node, print what they decode. The real
// console follows kvemu; a route made at the switcher's front panel, a protect, a remote
// client's lock and its INPUT LABELS: block each reach the displays, and with the sender off
// nothing arrives. Needs node and npm (scripts/setup.sh) and the npm registry or its cache.

#include "ConsoleFixture.h"
#include "HubClient.h"
#include "RouteTestSteps.h"

#include "app/DisplayTally.h"
#include "control/Holds.h"
#include "control/Labels.h"
#include "remote/RemoteServer.h"
#include "tally/TallySender.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

// Their decoder reads 5.0 text as single bytes: UTF-16LE "AB" comes out "A\0B\0".
QString AsUtf16Bytes(const QString &text)
{
    QString out;
    for (QChar c : text) {
        out += c;
        out += QChar(0);
    }
    return out;
}

QString Padded(const QString &text) { return text.leftJustified(16, ' '); }

} // namespace

class TestTallyReceivers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void offSendsNothing();
    void displaysFollowTheSwitcher();

private:
    bool startListener(QString *error);
    // The latest message a receiver decoded for the display, or an empty object.
    QJsonObject latest(const QString &proto, int index) const;
    int received() const { return int(m_messages.size()); }

    QProcess m_listener;
    QByteArray m_pending;
    QList<QJsonObject> m_messages;
    QHash<QString, int> m_ports;
};

void TestTallyReceivers::initTestCase()
{
    FreshRouteLogFolder();
    QString error;
    QVERIFY2(startListener(&error), qPrintable(error));
}

void TestTallyReceivers::cleanupTestCase()
{
    m_listener.kill();
    m_listener.waitForFinished(5000);
}

bool TestTallyReceivers::startListener(QString *error)
{
    QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty())
        node = QStandardPaths::findExecutable("nodejs");
    const QString npm = QStandardPaths::findExecutable("npm");
    if (node.isEmpty() || npm.isEmpty()) {
        *error = "node or npm not found: scripts/setup.sh installs them (nodejs, npm)";
        return false;
    }
    // The pinned receivers, installed from the lockfile into a folder of the build's own.
    const QDir source(qEnvironmentVariable("KV_TALLY_DIR"));
    const QDir work(qEnvironmentVariable("KV_TALLY_WORK"));
    if (!source.exists("package-lock.json") || !QDir().mkpath(work.path())) {
        *error = "KV_TALLY_DIR and KV_TALLY_WORK must name the receivers' folder and a work folder";
        return false;
    }
    for (const char *name : {"package.json", "package-lock.json", "listen.js"}) {
        QFile::remove(work.filePath(name));
        if (!QFile::copy(source.filePath(name), work.filePath(name))) {
            *error = QString("cannot copy %1 to %2").arg(name, work.path());
            return false;
        }
    }
    QProcess install;
    install.setWorkingDirectory(work.path());
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(npm, {"ci", "--no-audit", "--no-fund", "--loglevel=error"});
    if (!install.waitForFinished(180000) || install.exitCode() != 0) {
        install.kill();
        *error = "npm ci failed in " + work.path() + ": " + QString::fromLocal8Bit(install.readAll());
        return false;
    }

    connect(&m_listener, &QProcess::readyReadStandardOutput, this, [this] {
        m_pending += m_listener.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains("listening"))
                m_ports[o["listening"].toString()] = o["port"].toInt();
            else if (o.contains("proto"))
                m_messages << o;
        }
    });
    m_listener.setWorkingDirectory(work.path());
    m_listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_listener.start(node, {"listen.js", "--v31", "0", "--v5", "0", "--v5tcp", "0"});
    if (!m_listener.waitForStarted(10000)) {
        *error = "node did not start: " + m_listener.errorString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    while (m_ports.size() < 3 && !deadline.hasExpired() &&
           m_listener.state() == QProcess::Running)
        QTest::qWait(20);
    if (m_ports.size() < 3) {
        *error = "the receivers did not listen";
        return false;
    }
    return true;
}

QJsonObject TestTallyReceivers::latest(const QString &proto, int index) const
{
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i)
        if (m_messages[i]["proto"].toString() == proto && m_messages[i]["index"].toInt() == index)
            return m_messages[i];
    return {};
}

// A console that follows the switcher but sends no tally: nothing arrives at any receiver.
void TestTallyReceivers::offSendsNothing()
{
    CONNECT(f, "pty");
    f->readAll();
    f->form().followForThisRun();
    QVERIFY(!f->form().displayTally()->sender().enabled());
    const int before = received();
    QCOMPARE(f->emu().sendControl("panel route 2 6"), QString("ok"));
    f->form().core().holds().protects().setProtected(1, true);
    f->form().core().holds().protects().setProtected(1, false);
    QTest::qWait(3000);
    QCOMPARE(received(), before);
}

void TestTallyReceivers::displaysFollowTheSwitcher()
{
    CONNECT(f, "pty");
    f->readAll();
    f->form().followForThisRun();
    QVERIFY(f->form().remoteServer()->listen(QHostAddress::LocalHost, 0));
    Core &core = f->form().core();
    core.labels().setLabel(LabelKind::Input, 5, "CAM 5");

    QList<TallyDestination> to;
    for (const QString &spec : {QString("127.0.0.1:%1/v5").arg(m_ports["v5"]),
                                QString("127.0.0.1:%1/v31").arg(m_ports["v31"]),
                                QString("127.0.0.1:%1/v5tcp").arg(m_ports["v5tcp"])}) {
        QString error;
        to << ParseTallyDestination(spec, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    f->form().displayTally()->addForThisRun(to);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 16)["text"].toString(), AsUtf16Bytes("--"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v31", 16)["text"].toString(), Padded("--"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5tcp", 16)["text"].toString(), AsUtf16Bytes("--"), 10000);

    // A route taken at the switcher's front panel, seen by following.
    QCOMPARE(f->emu().sendControl("panel route 3 5"), QString("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 3)["text"].toString(), AsUtf16Bytes("CAM 5"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v31", 3)["text"].toString(), Padded("CAM 5"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5tcp", 3)["text"].toString(), AsUtf16Bytes("CAM 5"), 10000);
    QCOMPARE(latest("v5", 3)["screen"].toInt(), 0);
    QCOMPARE(latest("v5", 3)["brightness"].toInt(), 3);
    QCOMPARE(latest("v31", 3)["brightness"].toInt(), 3);
    QCOMPARE(latest("v5", 3)["lh"].toInt(), 0);
    QCOMPARE(latest("v31", 3)["tally1"].toInt(), 0);

    // Protected: tally 1, the left lamp red.
    core.holds().protects().setProtected(2, true);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 3)["lh"].toInt(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v31", 3)["tally1"].toInt(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5tcp", 3)["lh"].toInt(), 1, 10000);
    QCOMPARE(latest("v5", 3)["rh"].toInt(), 0);
    QCOMPARE(latest("v31", 3)["tally2"].toInt(), 0);
    core.holds().protects().setProtected(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 3)["lh"].toInt(), 0, 10000);

    // A remote client's lock: tally 2, the right lamp amber; its label block: the text.
    HubClient client;
    QVERIFY(client.connectTo(f->form().remoteServer()->port()));
    client.send("VIDEO OUTPUT LOCKS:\n2 O\n\n");
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 3)["rh"].toInt(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v31", 3)["tally2"].toInt(), 1, 10000);
    client.send("INPUT LABELS:\n4 NEWS\n\n");
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5", 3)["text"].toString(), AsUtf16Bytes("NEWS"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v31", 3)["text"].toString(), Padded("NEWS"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(latest("v5tcp", 3)["text"].toString(), AsUtf16Bytes("NEWS"), 10000);
    QCOMPARE(latest("v31", 3)["tally2"].toInt(), 1);
    QCOMPARE(latest("v5", 4)["text"].toString(), AsUtf16Bytes("--"));
}

QTEST_MAIN(TestTallyReceivers)
#include "tst_tally_receivers.moc"
