#include "tally/TallySender.h"

#include "tally/TallyDisplays.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <optional>

namespace kv {

namespace {
QString Retrying(int ms) { return QStringLiteral("; retrying every %1 s").arg(ms / 1000.0); }
} // namespace

struct TallySender::Target {
    TallyDestination d;
    QUdpSocket *udp = nullptr;
    QTcpSocket *tcp = nullptr;
    QTimer *retry = nullptr;
    QHostAddress address; // UDP: the host looked up
    int lookupId = -1;
    // What each display (by output) was last sent; none until it has been.
    std::vector<std::optional<TallyDisplay>> last;
    QString state;
};

TallySender::TallySender(RemoteConsole &console, int refreshMs, int retryMs, QObject *parent)
    : QObject(parent), m_console(console), m_refresh(new QTimer(this)), m_pending(new QTimer(this)),
      m_retryMs(retryMs)
{
    m_refresh->setInterval(refreshMs);
    connect(m_refresh, &QTimer::timeout, this, &TallySender::sendAll);
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &TallySender::sendPending);
}

TallySender::~TallySender()
{
    for (auto &t : m_targets)
        stop(*t);
}

void TallySender::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    for (auto &t : m_targets)
        on ? start(*t) : stop(*t);
    on ? m_refresh->start() : m_refresh->stop();
    emit statesChanged();
}

void TallySender::setDestinations(const QList<TallyDestination> &list)
{
    if (list == destinations())
        return;
    for (auto &t : m_targets)
        stop(*t);
    m_targets.clear();
    for (const TallyDestination &d : list.mid(0, kMaxTallyDestinations)) {
        auto t = std::make_unique<Target>();
        t->d = d;
        m_targets.push_back(std::move(t));
        if (m_enabled)
            start(*m_targets.back());
    }
    emit statesChanged();
}

QList<TallyDestination> TallySender::destinations() const
{
    QList<TallyDestination> list;
    for (const auto &t : m_targets)
        list << t->d;
    return list;
}

QString TallySender::stateText(int destination) const
{
    if (destination < 0 || destination >= int(m_targets.size()))
        return {};
    return m_enabled ? m_targets[destination]->state : QStringLiteral("Off");
}

void TallySender::start(Target &t)
{
    t.last.clear();
    if (t.d.protocol == TallyProtocol::V5Tcp) {
        t.tcp = new QTcpSocket(this);
        t.retry = new QTimer(this);
        t.retry->setSingleShot(true);
        t.retry->setInterval(m_retryMs);
        connect(t.retry, &QTimer::timeout, this, [this, &t] { connectTcp(t); });
        connect(t.tcp, &QTcpSocket::connected, this, [this, &t] {
            // A change is a few small packets: none may wait for the one before to be
            // acknowledged.
            t.tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            setState(t, QStringLiteral("Connected"));
            send(t, true);
        });
        // Receivers do not command this console: whatever comes is read and dropped.
        connect(t.tcp, &QTcpSocket::readyRead, this, [&t] { t.tcp->readAll(); });
        connect(t.tcp, &QTcpSocket::errorOccurred, this,
                [this, &t](QAbstractSocket::SocketError) { tcpLost(t, t.tcp->errorString()); });
        connect(t.tcp, &QTcpSocket::disconnected, this,
                [this, &t] { tcpLost(t, QStringLiteral("the receiver closed the connection")); });
        connectTcp(t);
        return;
    }
    t.udp = new QUdpSocket(this);
    connect(t.udp, &QUdpSocket::readyRead, this, [&t] {
        while (t.udp->hasPendingDatagrams())
            t.udp->receiveDatagram(0);
    });
    if (t.address.setAddress(t.d.host)) {
        setState(t, QStringLiteral("Sending"));
        changed(); // nothing sent yet, so every display
    } else {
        lookUp(t);
    }
}

void TallySender::stop(Target &t)
{
    if (t.lookupId >= 0)
        QHostInfo::abortHostLookup(t.lookupId);
    t.lookupId = -1;
    if (t.tcp) {
        t.tcp->disconnect(this);
        t.tcp->abort();
        t.tcp->deleteLater();
    }
    if (t.udp) {
        t.udp->disconnect(this);
        t.udp->deleteLater();
    }
    if (t.retry) {
        t.retry->stop();
        t.retry->disconnect(this);
        t.retry->deleteLater();
    }
    t.tcp = nullptr;
    t.udp = nullptr;
    t.retry = nullptr;
    t.address.clear();
    t.last.clear();
}

void TallySender::connectTcp(Target &t)
{
    setState(t, QStringLiteral("Connecting"));
    t.last.clear();
    t.tcp->abort();
    t.tcp->connectToHost(t.d.host, quint16(t.d.port));
}

void TallySender::lookUp(Target &t)
{
    setState(t, QStringLiteral("Looking up %1").arg(t.d.host));
    t.lookupId = QHostInfo::lookupHost(t.d.host, this, [this, &t](const QHostInfo &info) {
        t.lookupId = -1;
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol || t.address.isNull())
                t.address = a;
        if (t.address.isNull()) {
            setState(t, QStringLiteral("Cannot find %1; looking again every %2 s")
                            .arg(t.d.host)
                            .arg(m_refresh->interval() / 1000.0));
            // The next refresh looks again.
            return;
        }
        setState(t, QStringLiteral("Sending"));
        changed();
    });
}

void TallySender::tcpLost(Target &t, const QString &why)
{
    if (!t.tcp || t.retry->isActive())
        return;
    setState(t, QStringLiteral("Not connected: %1").arg(why) + Retrying(m_retryMs));
    t.last.clear();
    t.retry->start();
}

void TallySender::setState(Target &t, const QString &text)
{
    if (t.state == text)
        return;
    t.state = text;
    emit statesChanged();
}

bool TallySender::ready(const Target &t) const
{
    if (t.tcp)
        return t.tcp->state() == QAbstractSocket::ConnectedState;
    return t.udp && !t.address.isNull();
}

void TallySender::changed()
{
    if (m_enabled && !m_pending->isActive())
        m_pending->start();
}

void TallySender::sendPending()
{
    for (auto &t : m_targets)
        send(*t, false);
}

void TallySender::sendAll()
{
    if (!m_enabled)
        return;
    m_pending->stop();
    for (auto &t : m_targets) {
        if (t->udp && t->address.isNull() && t->lookupId < 0)
            lookUp(*t);
        send(*t, true);
    }
}

void TallySender::send(Target &t, bool all)
{
    if (!m_enabled || !ready(t))
        return;
    const QList<TallyDisplay> now = CurrentDisplays(m_console);
    t.last.resize(now.size());
    QList<IndexedDisplay> due;
    int outOfRange = 0;
    for (int o = 0; o < int(now.size()); ++o) {
        const int index = o + 1 + t.d.offset;
        if (!TallyIndexFits(t.d.protocol, index)) {
            ++outOfRange;
            continue;
        }
        if (all || t.last[o] != now[o])
            due.append({index, now[o]});
        t.last[o] = now[o];
    }
    const QList<QByteArray> packets = TallyPackets(t.d.protocol, t.d.screen, due);
    int count = 0;
    for (const QByteArray &p : packets) {
        if (t.tcp) {
            if (t.tcp->bytesToWrite() + p.size() > kMaxUnsentBytes) {
                tcpLost(t, QStringLiteral("the receiver does not read"));
                t.tcp->abort();
                break;
            }
            t.tcp->write(p);
        } else if (t.udp->writeDatagram(p, t.address, quint16(t.d.port)) < 0) {
            setState(t, QStringLiteral("Cannot send: %1").arg(t.udp->errorString()));
            t.last.clear();
            break;
        }
        ++count;
    }
    if (t.udp && count == packets.size()) {
        setState(t, outOfRange ? QStringLiteral("Sending; %1 displays beyond the protocol's "
                                                "indexes are not sent")
                                     .arg(outOfRange)
                               : QStringLiteral("Sending"));
    }
    m_packetsSent += count;
    if (count)
        emit sent(count);
}

} // namespace kv
