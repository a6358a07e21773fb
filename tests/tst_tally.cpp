// Display tally: the packets against byte literals worked out from the published layouts, what
// each display shows, the destinations from the command line and the settings, and the sender
// in the real console against kvemu, heard by UDP and TCP receivers on loopback: only the
// displays that changed, every display after a read and on each refresh, a TCP receiver
// retried and never listened to, the dialog.

#include "ConsoleFixture.h"
#include "OperatorSteps.h"
#include "RouteTestSteps.h"

#include "app/CommandLine.h"
#include "app/ControlOptions.h"
#include "app/DisplayTally.h"
#include "config/Settings.h"
#include "config/TallyChoices.h"
#include "control/Holds.h"
#include "control/Labels.h"
#include "control/RemoteConsole.h"
#include "tally/TallyDisplays.h"
#include "tally/TallyPackets.h"
#include "tally/TallySender.h"
#include "ui/TallyDestinationModel.h"
#include "ui/TallyDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

using namespace kv;
using namespace kv::test;

Q_DECLARE_METATYPE(kv::TallyProtocol)

namespace {

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// A UDP display on loopback: every datagram it got, in order.
struct UdpDisplay {
    QUdpSocket socket;
    QList<QByteArray> got;
    explicit UdpDisplay(quint16 port = 0)
    {
        if (!port || !socket.bind(QHostAddress::LocalHost, port))
            socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                got << socket.receiveDatagram().data();
        });
    }
    TallyDestination destination(TallyProtocol p = TallyProtocol::V5, int offset = 0) const
    {
        TallyDestination d;
        d.host = QStringLiteral("127.0.0.1");
        d.port = socket.localPort();
        d.protocol = p;
        d.offset = offset;
        return d;
    }
};

TallyDisplay Shown(const QString &text, bool prot = false, bool locked = false)
{
    return {text, prot, locked};
}

QByteArray V5(int index, const TallyDisplay &d)
{
    return TallyPackets(TallyProtocol::V5, 0, {{index, d}}).value(0);
}

// A console that has read kvemu (16 x 16) over the pty, sending to these destinations; no
// refresh unless asked for, so that each change is seen alone.
std::unique_ptr<ConsoleFixture> Sending(const QList<TallyDestination> &to, bool refresh = false,
                                        int retryMs = Timeouts::fast().TallyRetryMs)
{
    Timeouts timeouts = Timeouts::fast();
    if (!refresh)
        timeouts.TallyRefreshMs = 3600 * 1000;
    timeouts.TallyRetryMs = retryMs;
    auto f = std::make_unique<ConsoleFixture>(timeouts);
    if (!f->start() || !f->connectSerial())
        return f;
    f->readAll();
    TallySender &s = f->form().displayTally()->sender();
    s.setDestinations(to);
    s.setEnabled(true);
    return f;
}

#define SENDING(f, ...)                                                                        \
    auto f = Sending(__VA_ARGS__);                                                             \
    QVERIFY2(f->error().isEmpty(), qPrintable(f->error()))

// Nothing more comes while the event loop runs a while.
bool Quiet(const QList<QByteArray> &got, int ms = 150)
{
    const qsizetype before = got.size();
    QTest::qWait(ms);
    return got.size() == before;
}

void ClearSettings()
{
    QSettings s = ConsoleSettings();
    s.remove(QStringLiteral("tally"));
}

} // namespace

class TestTally : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void packets_data();
    void packets();
    void displayText_data();
    void displayText();
    void destinations_data();
    void destinations();
    void commandLine();
    void settingsKeepSoundEntries();
    void offSendsNothing();
    void onlyChangedDisplays();
    void sequenceStepsReachDisplays();
    void everyDisplayAfterReadAndRefresh();
    void offsetsAndRange();
    void tcpRetriedAndNeverListened();
    void dialogAppliesAndRemembers();
    void screenshot();
};

void TestTally::initTestCase()
{
    FreshRouteLogFolder();
    ClearSettings();
}

// Worked out by hand from the published layouts. 3.1: 0x80 + address; control: tally 1 bit 0,
// tally 2 bit 1, brightness bits 4-5; 16 characters 0x20-0x7E. 5.0: PBC (bytes after it), VER,
// FLAGS (bit 0: UTF-16LE), SCREEN, then INDEX, CONTROL (right lamp bits 0-1, left lamp bits
// 4-5, brightness bits 6-7; red 1, amber 3), LENGTH, TEXT; all little-endian. TCP: DLE (0xFE)
// STX (0x02) ahead, every DLE inside doubled, the byte count unchanged.
void TestTally::packets_data()
{
    QTest::addColumn<TallyProtocol>("protocol");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("index");
    QTest::addColumn<TallyDisplay>("display");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("3.1 plain") << TallyProtocol::V31 << 0 << 3 << Shown("CAM 5")
                               << Hex("8330" "43414d2035" "2020202020202020202020");
    QTest::newRow("3.1 protected and locked")
        << TallyProtocol::V31 << 0 << 0 << Shown("--", true, true)
        << Hex("8033" "2d2d" "2020202020202020202020202020");
    QTest::newRow("3.1 locked only") << TallyProtocol::V31 << 0 << 126 << Shown("7", false, true)
                                     << Hex("fe32" "37" "202020202020202020202020202020");
    QTest::newRow("3.1 cut and made printable")
        << TallyProtocol::V31 << 0 << 1 << Shown(QString::fromUtf8("Café\tÜBER-LONG-NAME"))
        << Hex("8130" "436166" "3f" "3f" "3f" "4245522d4c4f4e472d4e");
    QTest::newRow("3.1 beyond 126") << TallyProtocol::V31 << 0 << 127 << Shown("A") << QByteArray();
    QTest::newRow("3.1 negative") << TallyProtocol::V31 << 0 << -1 << Shown("A") << QByteArray();

    QTest::newRow("5.0 plain") << TallyProtocol::V5 << 0 << 3 << Shown("CAM 5")
                               << Hex("1400" "00" "01" "0000" "0300" "c000" "0a00"
                                      "43004100" "4d002000" "3500");
    QTest::newRow("5.0 protected: left red") << TallyProtocol::V5 << 2 << 16 << Shown("VT", true)
                                             << Hex("0e00" "00" "01" "0200" "1000" "d000" "0400"
                                                    "56005400");
    QTest::newRow("5.0 locked: right amber") << TallyProtocol::V5 << 0 << 300 << Shown("A", false, true)
                                             << Hex("0c00" "00" "01" "0000" "2c01" "c300" "0200"
                                                    "4100");
    QTest::newRow("5.0 both") << TallyProtocol::V5 << 0 << 1 << Shown("", true, true)
                              << Hex("0a00" "00" "01" "0000" "0100" "d300" "0000");
    QTest::newRow("5.0 beyond 65534") << TallyProtocol::V5 << 0 << 65535 << Shown("A") << QByteArray();
    QTest::newRow("5.0 UTF-16LE") << TallyProtocol::V5 << 0 << 1 << Shown(QString::fromUtf8("Ωé"))
                                  << Hex("0e00" "00" "01" "0000" "0100" "c000" "0400" "a903" "e900");

    QTest::newRow("5.0 TCP framed") << TallyProtocol::V5Tcp << 0 << 3 << Shown("CAM 5")
                                    << Hex("fe02" "1400" "00" "01" "0000" "0300" "c000" "0a00"
                                           "43004100" "4d002000" "3500");
    // 0xFE in the screen, the index and the text: each doubled; the count is of the packet.
    QTest::newRow("5.0 TCP stuffed") << TallyProtocol::V5Tcp << 254 << 510 << Shown(QString(QChar(0xFE)))
                                     << Hex("fe02" "0c00" "00" "01" "fefe00" "fefe01" "c000" "0200"
                                            "fefe00");
}

void TestTally::packets()
{
    QFETCH(TallyProtocol, protocol);
    QFETCH(int, screen);
    QFETCH(int, index);
    QFETCH(TallyDisplay, display);
    QFETCH(QByteArray, bytes);
    const QList<QByteArray> got = TallyPackets(protocol, screen, {{index, display}});
    QCOMPARE(got.value(0).toHex(' '), bytes.toHex(' '));
    QCOMPARE(got.size(), bytes.isEmpty() ? 0 : 1);
    // One display a packet, in order; those out of range left out.
    const QList<QByteArray> three = TallyPackets(protocol, screen, {{index, display}, {70000, display},
                                                                    {index, display}});
    QCOMPARE(three.size(), bytes.isEmpty() ? 0 : 2);
}

void TestTally::displayText_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("label") << 4 << "CAM 5";
    QTest::newRow("empty label: its number") << 1 << "2";
    QTest::newRow("no input") << -1 << "--";
    QTest::newRow("input beyond the labels") << 16 << "--";
}

void TestTally::displayText()
{
    QFETCH(int, input);
    QFETCH(QString, text);
    const QStringList labels = {"1", "", "3", "4", "CAM 5", "6", "7", "8",
                                "9", "10", "11", "12", "13", "14", "15", "16"};
    QCOMPARE(DisplayText(input, labels), text);
}

void TestTally::destinations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<TallyProtocol>("protocol");
    QTest::newRow("5.0 UDP by default") << "10.0.0.9:8900" << "10.0.0.9" << 8900 << TallyProtocol::V5;
    QTest::newRow("3.1") << "mv1.local:5727/v31" << "mv1.local" << 5727 << TallyProtocol::V31;
    QTest::newRow("5.0 named") << "127.0.0.1:1/v5" << "127.0.0.1" << 1 << TallyProtocol::V5;
    QTest::newRow("5.0 TCP") << "10.1.1.1:65535/V5TCP" << "10.1.1.1" << 65535 << TallyProtocol::V5Tcp;
    QTest::newRow("IPv6") << "[::1]:9000/v5tcp" << "::1" << 9000 << TallyProtocol::V5Tcp;
    for (const char *bad : {"10.0.0.9", "10.0.0.9:0", "10.0.0.9:65536", "10.0.0.9:80/v4", ":80",
                            "10.0.0.9:x", "a b:80", ""})
        QTest::newRow(bad) << QString(bad) << QString() << 0 << TallyProtocol::V5;
}

void TestTally::destinations()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(TallyProtocol, protocol);
    QString error;
    const TallyDestination d = ParseTallyDestination(text, &error);
    if (host.isEmpty()) {
        QCOMPARE(error, QString("--tsl: expected HOST:PORT[/v31|/v5|/v5tcp], got %1").arg(text));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(d.host, host);
    QCOMPARE(d.port, port);
    QCOMPARE(d.protocol, protocol);
}

// --tsl is listed, repeatable, and reaches the sender for this run only.
void TestTally::commandLine()
{
    QCommandLineParser parser;
    ControlOptions::addTo(parser);
    QVERIFY(parser.helpText().contains("--tsl <destination>"));
    QString error;
    QVERIFY(parser.parse({"kvconsole", "--tsl", "127.0.0.1:9/v31", "--tsl", "127.0.0.1:10"}));
    const ControlOptions o = ControlOptions::readFrom(parser, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(o.tally.size(), 2);
    QCOMPARE(o.tally[0].protocol, TallyProtocol::V31);
    QCOMPARE(o.tally[1].port, 10);

    QCommandLineParser bad;
    ControlOptions::addTo(bad);
    QVERIFY(bad.parse({"kvconsole", "--tsl", "nowhere", "--connect", "serial"}));
    ControlOptions::readFrom(bad, &error);
    QCOMPARE(error, QString("--tsl: expected HOST:PORT[/v31|/v5|/v5tcp], got nowhere"));
    QCommandLineParser many;
    ControlOptions::addTo(many);
    QStringList args = {"kvconsole"};
    for (int i = 1; i <= 9; ++i)
        args << "--tsl" << QString("127.0.0.1:%1").arg(i);
    QVERIFY(many.parse(args));
    ControlOptions::readFrom(many, &error);
    QCOMPARE(error, QString("--tsl: at most 8 destinations"));

    ClearSettings();
    ConsoleFixture f;
    UdpDisplay display;
    f.form().displayTally()->addForThisRun({display.destination()});
    QVERIFY(f.form().displayTally()->sender().enabled());
    QTRY_COMPARE(display.got.size(), 16);
    QVERIFY2(ReadTallyDestinations(ConsoleSettings()).isEmpty(), "not remembered");
}

// A damaged entry is left out alone; run-only destinations are never written.
void TestTally::settingsKeepSoundEntries()
{
    ClearSettings();
    QSettings s = ConsoleSettings();
    TallyDestination a, b, c;
    a.host = "10.0.0.1";
    a.port = 8900;
    a.screen = 3;
    a.offset = -1;
    b.host = "umd";
    b.port = 5727;
    b.protocol = TallyProtocol::V31;
    c = a;
    c.thisRunOnly = true;
    WriteTallyDestinations(s, {a, b, c});
    QCOMPARE(ReadTallyDestinations(s), (QList<TallyDestination>{a, b}));
    QStringList stored = ReadSetting(s, settings::TallyDestinations);
    stored.insert(1, "10.0.0.2|0|v5|0|0");
    stored.insert(1, "10.0.0.2|80|v9|0|0");
    stored.insert(1, "garbage");
    WriteSetting(s, settings::TallyDestinations, stored);
    QCOMPARE(ReadTallyDestinations(s), (QList<TallyDestination>{a, b}));
    ClearSettings();
}

// Destinations kept but the sender off: not one datagram, whatever changes.
void TestTally::offSendsNothing()
{
    ClearSettings();
    UdpDisplay display;
    {
        QSettings s = ConsoleSettings();
        WriteTallyDestinations(s, {display.destination()});
    }
    CONNECT(f, "pty");
    f->readAll();
    QVERIFY(!f->form().displayTally()->sender().enabled());
    f->form().core().remote().takeRoutes({{2, 4}}, "test");
    f->form().core().holds().protects().setProtected(2, true);
    f->form().core().holds().protects().setProtected(2, false);
    QVERIFY(Quiet(display.got, 500));
    QVERIFY(display.got.isEmpty());
    ClearSettings();
}

// Each kind of change reaches only the display it changed, with what it now shows.
void TestTally::onlyChangedDisplays()
{
    UdpDisplay display;
    SENDING(f, {display.destination()});
    QTRY_COMPARE(display.got.size(), 16);
    QCOMPARE(display.got[2], V5(3, Shown("--")));
    display.got.clear();
    Core &core = f->form().core();

    struct Step {
        const char *what;
        std::function<void()> act;
        TallyDisplay shown;
    };
    const QList<Step> steps = {
        {"route", [&] { core.remote().takeRoutes({{2, 4}}, "test"); }, Shown("5")},
        {"label", [&] { core.labels().setLabel(LabelKind::Input, 5, "CAM 5"); }, Shown("CAM 5")},
        {"lock", [&] { core.holds().applyLocks({{2, 'O'}}, "127.0.0.1:1"); },
         Shown("CAM 5", false, true)},
        {"protect", [&] { core.holds().protects().setProtected(2, true); },
         Shown("CAM 5", true, true)},
        {"release", [&] { core.holds().releaseAllLocks(); }, Shown("CAM 5", true)},
        {"unprotect", [&] { core.holds().protects().setProtected(2, false); }, Shown("CAM 5")},
        {"empty label", [&] { core.labels().setLabel(LabelKind::Input, 5, ""); }, Shown("5")},
    };
    for (const Step &step : steps) {
        step.act();
        QTRY_VERIFY2(!display.got.isEmpty(), step.what);
        QVERIFY2(Quiet(display.got), step.what);
        QCOMPARE(display.got, QList<QByteArray>{V5(3, step.shown)});
        display.got.clear();
    }
    // A label no display shows changes nothing on the wire.
    core.labels().setLabel(LabelKind::Input, 9, "VT");
    QVERIFY(Quiet(display.got));
    QVERIFY(display.got.isEmpty());
}

// A preset sequence runs on its timer, not as an operator's action: each step reaches the
// display it changes.
void TestTally::sequenceStepsReachDisplays()
{
    UdpDisplay display;
    SENDING(f, {display.destination()});
    QVERIFY(Operate(*f, "o1 i2 S p2 i5 S p5 T"));
    for (const auto &[n, preset] : {std::pair{3, "2"}, std::pair{6, "5"}}) {
        f->find<QCheckBox>(QString("PresetSeqEnableCheckBox%1").arg(n))->setChecked(true);
        f->find<QLineEdit>(QString("PresetSeqEdit%1").arg(n))->setText(preset);
        f->find<QLineEdit>(QString("PresetDelayEdit%1").arg(n))->setText("4");
    }
    QTRY_VERIFY(display.got.contains(V5(1, Shown("5"))));
    display.got.clear();
    QVERIFY(f->click("PresetSeqStartButton"));
    const QList<QByteArray> steps = {V5(1, Shown("2")), V5(1, Shown("5")), V5(1, Shown("2"))};
    QTRY_VERIFY_WITH_TIMEOUT(display.got.size() >= 3, 10000);
    QVERIFY(f->click("PresetSeqStopButton"));
    QCOMPARE(display.got.mid(0, 3), steps);
}

// A full read sends every display at once; so does each refresh, with nothing changed.
void TestTally::everyDisplayAfterReadAndRefresh()
{
    UdpDisplay display;
    SENDING(f, {display.destination()}, true);
    QTRY_COMPARE(display.got.size(), 16);
    display.got.clear();
    f->readAll();
    QTRY_VERIFY(display.got.size() >= 16);
    display.got.clear();
    QTRY_VERIFY(display.got.size() >= 16); // the refresh
    for (int n = 0; n < 16; ++n)
        QCOMPARE(display.got[n], V5(n + 1, Shown("--")));
}

// The index is the output number plus the offset; 3.1 cannot address beyond 126, and the
// dialog's state says what is left out.
void TestTally::offsetsAndRange()
{
    UdpDisplay display;
    SENDING(f, {display.destination(TallyProtocol::V31, 118)});
    QTRY_COMPARE(display.got.size(), 8);
    QVERIFY(Quiet(display.got));
    QCOMPARE(display.got.size(), 8);
    QCOMPARE(quint8(display.got.first()[0]), quint8(0x80 + 119));
    QCOMPARE(quint8(display.got.last()[0]), quint8(0x80 + 126));
    QCOMPARE(f->form().displayTally()->sender().stateText(0),
             QString("Sending; 8 displays beyond the protocol's indexes are not sent"));
}

// A refused TCP receiver is tried again with no box; once it listens it gets every display;
// what it sends is read and dropped; when it closes, the next one is tried again.
void TestTally::tcpRetriedAndNeverListened()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    TallyDestination d;
    d.host = "127.0.0.1";
    d.port = port;
    d.protocol = TallyProtocol::V5Tcp;
    SENDING(f, {d});
    TallySender &sender = f->form().displayTally()->sender();
    QTRY_VERIFY(sender.stateText(0).startsWith("Not connected: "));
    QVERIFY(sender.stateText(0).endsWith("; retrying every 0.1 s"));

    QTcpServer receiver;
    QVERIFY(receiver.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY(receiver.hasPendingConnections());
    QTcpSocket *s = receiver.nextPendingConnection();
    QTRY_COMPARE(sender.stateText(0), QString("Connected"));
    QByteArray all;
    for (int n = 1; n <= 16; ++n)
        all += TallyPackets(TallyProtocol::V5Tcp, 0, {{n, Shown("--")}}).first();
    QByteArray got;
    QTRY_VERIFY((got += s->readAll()).size() >= all.size());
    QCOMPARE(got.left(all.size()), all);

    s->write("PING\r\n\xfe\x02garbage");
    f->form().core().remote().takeRoutes({{0, 6}}, "test");
    got.clear();
    const QByteArray one = TallyPackets(TallyProtocol::V5Tcp, 0, {{1, Shown("7")}}).first();
    QTRY_VERIFY((got += s->readAll()).contains(one));
    QCOMPARE(sender.stateText(0), QString("Connected"));
    QVERIFY(f->dialogs.boxes.isEmpty());

    s->close();
    QTRY_VERIFY(receiver.hasPendingConnections());
    QTcpSocket *again = receiver.nextPendingConnection();
    got.clear();
    QTRY_VERIFY((got += again->readAll()).contains(one));
    QVERIFY(f->dialogs.boxes.isEmpty());
}

// Tools > Display Tally...: rows added and edited in the table, applied, remembered, and shown
// again with their state.
void TestTally::dialogAppliesAndRemembers()
{
    ClearSettings();
    UdpDisplay display;
    {
        ConsoleFixture f;
        auto *item = f.find<QAction>("DisplayTally1");
        QVERIFY(item);
        QCOMPARE(item->text(), QString("Display Tally..."));
        QVERIFY(f.find<QMenu>("Tools1")->actions().contains(item));
        item->trigger();
        auto *dialog = f.find<TallyDialog>("DisplayTallyDialog");
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->enabledBox()->isChecked());
        TallyDestinationModel *model = dialog->model();
        QCOMPARE(model->rowCount(), 0);
        auto *add = f.find<QPushButton>("TallyAddButton");
        for (int n = 0; n < kMaxTallyDestinations; ++n)
            QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(model->rowCount(), kMaxTallyDestinations);
        QVERIFY(!add->isEnabled());
        for (int n = 1; n < kMaxTallyDestinations; ++n) {
            dialog->table()->selectRow(1);
            QTest::mouseClick(f.find<QPushButton>("TallyRemoveButton"), Qt::LeftButton);
        }
        QCOMPARE(model->rowCount(), 1);
        QVERIFY(model->setData(model->index(0, TallyDestinationModel::Port), display.socket.localPort(),
                               Qt::EditRole));
        // The protocol is chosen from a list, the numbers within their ranges.
        auto *delegate = dialog->table()->itemDelegate();
        const QModelIndex protocol = model->index(0, TallyDestinationModel::Protocol);
        std::unique_ptr<QWidget> editor(delegate->createEditor(dialog, {}, protocol));
        auto *box = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(box);
        delegate->setEditorData(box, protocol);
        QCOMPARE(box->currentText(), QString("5.0 UDP"));
        QCOMPARE(box->count(), 3);
        box->setCurrentIndex(box->findText("3.1 UDP"));
        delegate->setModelData(box, model, protocol);
        QCOMPARE(protocol.data().toString(), QString("3.1 UDP"));
        const QModelIndex offset = model->index(0, TallyDestinationModel::Offset);
        editor.reset(delegate->createEditor(dialog, {}, offset));
        auto *spin = qobject_cast<QSpinBox *>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), -1);
        editor.reset();
        QVERIFY(model->setData(model->index(0, TallyDestinationModel::Offset), 4, Qt::EditRole));
        QVERIFY(!model->setData(model->index(0, TallyDestinationModel::Port), 0, Qt::EditRole));
        QVERIFY(!model->setData(model->index(0, TallyDestinationModel::Address), "a|b", Qt::EditRole));
        QVERIFY(!(model->flags(model->index(0, TallyDestinationModel::Screen)) & Qt::ItemIsEditable));
        dialog->enabledBox()->setChecked(true);
        QTest::mouseClick(f.find<QPushButton>("TallyOkButton"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(display.got.size(), 16);
        QCOMPARE(quint8(display.got.first()[0]), quint8(0x80 + 5));
    }
    display.got.clear();
    ConsoleFixture f;
    QVERIFY(f.form().displayTally()->sender().enabled());
    QTRY_COMPARE(display.got.size(), 16);
    f.find<QAction>("DisplayTally1")->trigger();
    auto *dialog = f.find<TallyDialog>("DisplayTallyDialog");
    QCOMPARE(dialog->model()->rowCount(), 1);
    QCOMPARE(dialog->model()->index(0, TallyDestinationModel::Protocol).data().toString(),
             QString("3.1 UDP"));
    QCOMPARE(dialog->model()->index(0, TallyDestinationModel::State).data().toString(),
             QString("Sending"));
    ClearSettings();
}

// Not a check: with KV_SCREENSHOT=FILE set (scripts/screenshot.sh), saves a picture of the
// dialog with three destinations: a 5.0 display sending, a 3.1 one, a TCP one refused.
void TestTally::screenshot()
{
    const QString file = qEnvironmentVariable("KV_SCREENSHOT");
    if (file.isEmpty())
        QSKIP("KV_SCREENSHOT not set");
    UdpDisplay mv(8900), umd(8901);
    TallyDestination tcp;
    tcp.host = "127.0.0.1";
    tcp.port = 8902; // nobody listens
    tcp.protocol = TallyProtocol::V5Tcp;
    tcp.screen = 1;
    SENDING(f, {mv.destination(), umd.destination(TallyProtocol::V31, 100), tcp}, false,
            Timeouts().TallyRetryMs);
    QTRY_VERIFY(f->form().displayTally()->sender().stateText(2).startsWith("Not connected"));
    f->form().show();
    f->find<QAction>("DisplayTally1")->trigger();
    auto *dialog = f->find<TallyDialog>("DisplayTallyDialog");
    dialog->table()->selectRow(0);
    dialog->resize(760, 330);
    QTest::qWait(200);
    QVERIFY(dialog->grab().save(file));
}

QTEST_MAIN(TestTally)
#include "tst_tally.moc"
