#pragma once
// Display tally: the name of the input on air under each output's monitor, with the output's
// protect and lock as tally lamps, sent to multiviewers and under-monitor displays. It only
// sends: anything a receiver sends back is read and dropped. A change reaches only the
// displays it changed; every display goes out again every five seconds, since a datagram can
// be lost and a display that restarts must fill again.

#include "config/TallyChoices.h"
#include "tally/TallyPackets.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QTimer;

namespace kv {

class RemoteConsole;

class TallySender : public QObject {
    Q_OBJECT
public:
    // A TCP receiver that leaves this much unread is dropped and tried again later.
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;

    // Every display again every refreshMs; a TCP receiver tried again after retryMs.
    TallySender(RemoteConsole &console, int refreshMs, int retryMs, QObject *parent = nullptr);
    ~TallySender() override;

    // Off sends nothing and holds no socket.
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    // At most kMaxTallyDestinations; each new one is sent every display.
    void setDestinations(const QList<TallyDestination> &list);
    QList<TallyDestination> destinations() const;
    // What the destination is doing, for the dialog: "Sending", "Connected", ...
    QString stateText(int destination) const;

    // Routes, labels, protects or locks may have changed: the displays that differ from what
    // each destination last got go out on the next turn of the event loop.
    void changed();
    // Every display to every destination now (after a full status read).
    void sendAll();

    qint64 packetsSent() const { return m_packetsSent; }

signals:
    // A destination's state changed.
    void statesChanged();
    // Packets went out; for the bench.
    void sent(int packets);

private:
    struct Target;

    void start(Target &t);
    void stop(Target &t);
    void connectTcp(Target &t);
    void lookUp(Target &t);
    void tcpLost(Target &t, const QString &why);
    void setState(Target &t, const QString &text);
    bool ready(const Target &t) const;
    void send(Target &t, bool all);
    void sendPending();

    RemoteConsole &m_console;
    bool m_enabled = false;
    std::vector<std::unique_ptr<Target>> m_targets;
    QTimer *m_refresh;
    QTimer *m_pending;
    int m_retryMs;
    qint64 m_packetsSent = 0;
};

} // namespace kv
