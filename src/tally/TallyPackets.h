#pragma once
// What an under-monitor display is told, and the packets that tell it. Pure: no sockets, no
// state, so that the bytes can be checked against the published layouts.

#include "config/TallyChoices.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

struct TallyDisplay {
    QString text;
    bool protectedOn = false; // 3.1: tally 1; 5.0: left tally red
    bool lockedOn = false;    // 3.1: tally 2; 5.0: right tally amber
    bool operator==(const TallyDisplay &) const = default;
};

struct IndexedDisplay {
    int index = 0; // as the receiver counts it: output number + offset
    TallyDisplay display;
};

inline constexpr int kTsl31MaxAddress = 126;
inline constexpr int kTsl5MaxIndex = 65534;
inline constexpr int kTsl31TextSize = 16;

// Whether the protocol can address the display at all.
bool TallyIndexFits(TallyProtocol protocol, int index);

// The packets for these displays, in order, one display a packet (many receivers read only
// the first message of a packet). Displays the protocol cannot address are left out. 3.1:
// 18 bytes, text padded or cut to 16 printable ASCII characters ("?" for the others). 5.0:
// little-endian, UTF-16LE text at full brightness; over TCP each packet starts DLE STX and
// every DLE in it is doubled.
QList<QByteArray> TallyPackets(TallyProtocol protocol, int screen,
                               const QList<IndexedDisplay> &displays);

} // namespace kv
