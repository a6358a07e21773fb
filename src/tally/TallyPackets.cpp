#include "tally/TallyPackets.h"

namespace kv {

namespace {
constexpr char kDle = char(0xFE);
constexpr char kStx = 0x02;
constexpr int kFullBrightness = 3;
constexpr int kRed = 1;
constexpr int kAmber = 3;
constexpr quint8 kUtf16Flag = 0x01;

void Le16(QByteArray &out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

QByteArray Tsl31(int address, const TallyDisplay &d)
{
    QByteArray p;
    p += char(0x80 + address);
    p += char((d.protectedOn ? 0x01 : 0) | (d.lockedOn ? 0x02 : 0) | (kFullBrightness << 4));
    for (int i = 0; i < kTsl31TextSize; ++i) {
        const char16_t c = i < d.text.size() ? d.text.at(i).unicode() : u' ';
        p += c >= 0x20 && c <= 0x7E ? char(c) : '?';
    }
    return p;
}

QByteArray Tsl5(int screen, int index, const TallyDisplay &d)
{
    // The longest text that keeps a packet within the protocol's 2048 bytes.
    constexpr int kMaxTextBytes = 2048 - 12;
    QByteArray text;
    for (QChar c : d.text) {
        if (text.size() + 2 > kMaxTextBytes)
            break;
        Le16(text, c.unicode());
    }
    const int control =
        (d.lockedOn ? kAmber : 0) | ((d.protectedOn ? kRed : 0) << 4) | (kFullBrightness << 6);
    QByteArray body;
    body += char(0); // minor version
    body += char(kUtf16Flag);
    Le16(body, screen);
    Le16(body, index);
    Le16(body, control);
    Le16(body, int(text.size()));
    body += text;
    QByteArray p;
    Le16(p, int(body.size()));
    return p + body;
}

QByteArray Framed(const QByteArray &packet)
{
    QByteArray out;
    out.reserve(packet.size() + 4);
    out += kDle;
    out += kStx;
    for (char b : packet) {
        out += b;
        if (b == kDle)
            out += kDle;
    }
    return out;
}
} // namespace

bool TallyIndexFits(TallyProtocol protocol, int index)
{
    return index >= 0 &&
           index <= (protocol == TallyProtocol::V31 ? kTsl31MaxAddress : kTsl5MaxIndex);
}

QList<QByteArray> TallyPackets(TallyProtocol protocol, int screen,
                               const QList<IndexedDisplay> &displays)
{
    QList<QByteArray> packets;
    for (const IndexedDisplay &d : displays) {
        if (!TallyIndexFits(protocol, d.index))
            continue;
        switch (protocol) {
        case TallyProtocol::V31: packets << Tsl31(d.index, d.display); break;
        case TallyProtocol::V5: packets << Tsl5(screen, d.index, d.display); break;
        case TallyProtocol::V5Tcp: packets << Framed(Tsl5(screen, d.index, d.display)); break;
        }
    }
    return packets;
}

} // namespace kv
