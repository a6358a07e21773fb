// Display tally under the benchmark's console on the paced pty: the switcher's answer to an
// operator's take (its "#") to the 5.0 packet at a UDP receiver on loopback, and the packets a
// minute at rest with 16 displays (the refresh) against a 100 Mbit/s link.

#include "ConsoleBench.h"

#include "app/DisplayTally.h"
#include "control/Core.h"
#include "tally/TallySender.h"

#include <QApplication>
#include <QMutex>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>
#include <thread>

namespace kv::bench {

namespace {

double MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Arrival {
    Clock::time_point at;
    QByteArray bytes;
};

// A UDP display on a thread of its own: every datagram and when it came.
class Receiver {
public:
    Receiver() : m_thread([this] { run(); })
    {
        while (!m_port)
            std::this_thread::yield();
    }
    ~Receiver()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    QList<Arrival> take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_arrivals, {});
    }

private:
    void run()
    {
        QUdpSocket s;
        s.bind(QHostAddress::LocalHost, 0);
        m_port = s.localPort();
        while (!m_stop) {
            if (!s.waitForReadyRead(20))
                continue;
            const auto at = Clock::now();
            while (s.hasPendingDatagrams()) {
                const QByteArray bytes = s.receiveDatagram().data();
                QMutexLocker lock(&m_mutex);
                m_arrivals.append({at, bytes});
            }
        }
    }
    QMutex m_mutex;
    QList<Arrival> m_arrivals;
    std::atomic<quint16> m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// A 5.0 packet's display index (bytes 6 and 7, little-endian).
int V5Index(const QByteArray &p) { return p.size() >= 8 ? quint8(p[6]) | (quint8(p[7]) << 8) : -1; }

// Bits a datagram takes on an Ethernet link: UDP and IPv4 headers, the frame's header, check
// sum, preamble and gap, and its minimum payload.
double WireBits(qsizetype datagram)
{
    return double(std::max<qsizetype>(datagram + 28, 46) + 14 + 4 + 8 + 12) * 8.0;
}

} // namespace

void ConsoleBench::measureTally(int runs, int restSeconds)
{
    Receiver v5, v31;
    TallyDestination a, b;
    a.host = b.host = QStringLiteral("127.0.0.1");
    a.port = v5.port();
    b.port = v31.port();
    b.protocol = TallyProtocol::V31;
    TallySender &sender = m_form->displayTally()->sender();
    sender.setDestinations({a, b});
    sender.setEnabled(true);
    const auto pump = [this](double ms) {
        const auto t = Clock::now();
        while (MsBetween(t, Clock::now()) < ms)
            settle();
    };
    pump(100);
    v5.take();
    v31.take();

    // The operator routes and takes; the switcher's "#" to the changed display's packet.
    Samples took;
    int missing = 0;
    for (int k = 0; k < runs; ++k) {
        const int o = k % 8;
        const int current = m_form->core().state().Routes[o].Input;
        click(QStringLiteral("OutputButton%1").arg(o + 1));
        click(QStringLiteral("InputButton%1").arg(current < 7 ? current + 2 : 1));
        click(QStringLiteral("TakeButton"));
        const auto hash = m_lastHashAt;
        pump(30);
        bool found = false;
        for (const Arrival &r : v5.take())
            if (!found && V5Index(r.bytes) == o + 1 && r.at >= hash) {
                took.add(MsBetween(hash, r.at));
                found = true;
            }
        missing += found ? 0 : 1;
        v31.take();
    }
    m_table.add(
        {QStringLiteral("display tally: take's \"#\" -> 5.0 packet at a UDP display (of %1)")
             .arg(took.count()),
         Ms(took.median()) + QStringLiteral(" / ") + Ms(took.worst()),
         missing ? QStringLiteral("%1 packets missing").arg(missing) : QStringLiteral("-"),
         QString(), QStringLiteral("every one <= 5 ms"),
         missing == 0 && took.count() > 0 && took.worst() <= 5.0});

    // At rest: only the refresh.
    pump(200);
    v5.take();
    v31.take();
    pump(restSeconds * 1000.0);
    for (const auto &[name, receiver] :
         {std::pair{QStringLiteral("5.0 UDP"), &v5}, std::pair{QStringLiteral("3.1 UDP"), &v31}}) {
        const QList<Arrival> got = receiver->take();
        double bits = 0, bytes = 0;
        for (const Arrival &r : got) {
            bits += WireBits(r.bytes.size());
            bytes += r.bytes.size();
        }
        const double perMinute = got.size() * 60.0 / restSeconds;
        const double bitsPerSecond = bits / restSeconds;
        m_table.add({QStringLiteral("display tally at rest, 16 displays, %1: packets a minute "
                                    "(over %2 s)")
                         .arg(name)
                         .arg(restSeconds),
                     QString::number(perMinute, 'f', 0),
                     QStringLiteral("%1 B of datagrams a minute; %2 bit/s on the wire")
                         .arg(bytes * 60.0 / restSeconds, 0, 'f', 0)
                         .arg(bitsPerSecond, 0, 'f', 0),
                     QStringLiteral("%1 % of 100 Mbit/s").arg(bitsPerSecond / 1e6, 0, 'g', 2),
                     QStringLiteral("reported"), true, false});
    }
    sender.setEnabled(false);
    sender.setDestinations({});
}

} // namespace kv::bench
