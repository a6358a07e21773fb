#include "config/TallyChoices.h"

#include "config/Settings.h"

#include <QSettings>
#include <QStringList>

namespace kv {

namespace {
QString ProtocolKey(TallyProtocol p)
{
    switch (p) {
    case TallyProtocol::V31: return QStringLiteral("v31");
    case TallyProtocol::V5: return QStringLiteral("v5");
    case TallyProtocol::V5Tcp: return QStringLiteral("v5tcp");
    }
    return {};
}

bool ProtocolFromKey(const QString &key, TallyProtocol *p)
{
    for (TallyProtocol each : {TallyProtocol::V31, TallyProtocol::V5, TallyProtocol::V5Tcp})
        if (key.compare(ProtocolKey(each), Qt::CaseInsensitive) == 0) {
            *p = each;
            return true;
        }
    return false;
}
} // namespace

QString TallyProtocolName(TallyProtocol protocol)
{
    switch (protocol) {
    case TallyProtocol::V31: return QStringLiteral("3.1 UDP");
    case TallyProtocol::V5: return QStringLiteral("5.0 UDP");
    case TallyProtocol::V5Tcp: return QStringLiteral("5.0 TCP");
    }
    return {};
}

QString TallyDestinationName(const TallyDestination &d)
{
    const QString host =
        d.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + d.host + QLatin1Char(']') : d.host;
    return QStringLiteral("%1:%2 (%3)").arg(host).arg(d.port).arg(TallyProtocolName(d.protocol));
}

TallyDestination ParseTallyDestination(const QString &text, QString *error)
{
    TallyDestination d;
    error->clear();
    QString rest = text.trimmed();
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        if (!ProtocolFromKey(rest.mid(slash + 1), &d.protocol)) {
            *error = QStringLiteral("--tsl: expected HOST:PORT[/v31|/v5|/v5tcp], got %1").arg(text);
            return d;
        }
        rest.truncate(slash);
    }
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    QString host = colon > 0 ? rest.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = colon > 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
    if (host.isEmpty() || host.contains(QLatin1Char(' ')) || !ok || port < 1 || port > 65535) {
        *error = QStringLiteral("--tsl: expected HOST:PORT[/v31|/v5|/v5tcp], got %1").arg(text);
        return d;
    }
    d.host = host;
    d.port = int(port);
    return d;
}

// One string a destination: readable in the settings file, and a damaged one is skipped alone.
QList<TallyDestination> ReadTallyDestinations(const QSettings &s)
{
    QList<TallyDestination> list;
    for (const QString &entry : ReadSetting(s, settings::TallyDestinations)) {
        const QStringList f = entry.split(QLatin1Char('|'));
        if (f.size() != 5 || list.size() >= kMaxTallyDestinations)
            continue;
        TallyDestination d;
        bool portOk = false, screenOk = false, offsetOk = false;
        d.host = f[0].trimmed();
        d.port = f[1].toInt(&portOk);
        d.screen = f[3].toInt(&screenOk);
        d.offset = f[4].toInt(&offsetOk);
        if (d.host.isEmpty() || !portOk || d.port < 1 || d.port > 65535 ||
            !ProtocolFromKey(f[2], &d.protocol) || !screenOk || d.screen < 0 ||
            d.screen > kMaxTallyScreen || !offsetOk || d.offset < kMinTallyOffset ||
            d.offset > kMaxTallyOffset)
            continue;
        list << d;
    }
    return list;
}

void WriteTallyDestinations(QSettings &s, const QList<TallyDestination> &list)
{
    QStringList entries;
    for (const TallyDestination &d : list)
        if (!d.thisRunOnly && entries.size() < kMaxTallyDestinations)
            entries << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(d.host)
                           .arg(d.port)
                           .arg(ProtocolKey(d.protocol))
                           .arg(d.screen)
                           .arg(d.offset);
    WriteSetting(s, settings::TallyDestinations, entries);
}

} // namespace kv
