#pragma once
// Where display tally is sent: up to eight destinations, each an address and port, a protocol,
// a screen (5.0 only) and an index offset. Kept in the settings; the command line adds
// destinations for one run.

#include <QList>
#include <QString>

class QSettings;

namespace kv {

enum class TallyProtocol { V31, V5, V5Tcp };

struct TallyDestination {
    QString host;
    int port = 0;
    TallyProtocol protocol = TallyProtocol::V5;
    int screen = 0; // 5.0 only
    int offset = 0; // display index = output number + offset
    bool thisRunOnly = false;
    bool operator==(const TallyDestination &) const = default;
};

inline constexpr int kMaxTallyDestinations = 8;
inline constexpr int kMinTallyOffset = -1;
inline constexpr int kMaxTallyOffset = 65518;
inline constexpr int kMaxTallyScreen = 65534;

// "3.1 UDP", "5.0 UDP", "5.0 TCP".
QString TallyProtocolName(TallyProtocol protocol);
// "10.0.0.9:8900 (5.0 UDP)".
QString TallyDestinationName(const TallyDestination &d);

// HOST:PORT[/v31|/v5|/v5tcp], 5.0 over UDP unless named; [v6]:PORT for IPv6. Empty error
// when sound.
TallyDestination ParseTallyDestination(const QString &text, QString *error);

QList<TallyDestination> ReadTallyDestinations(const QSettings &s);
void WriteTallyDestinations(QSettings &s, const QList<TallyDestination> &list);

} // namespace kv
