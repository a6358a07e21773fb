#include "tally/TallyDisplays.h"

#include "control/Holds.h"
#include "control/RemoteConsole.h"

namespace kv {

QString DisplayText(int input, const QStringList &inputLabels)
{
    if (input < 0 || input >= inputLabels.size())
        return QStringLiteral("--");
    const QString &label = inputLabels.at(input);
    return label.isEmpty() ? QString::number(input + 1) : label;
}

QList<TallyDisplay> CurrentDisplays(RemoteConsole &console)
{
    const QList<int> routes = console.onAirRoutes();
    const QStringList labels = console.labels(HubLabelKind::Input);
    Holds &holds = console.holds();
    QList<TallyDisplay> displays;
    displays.reserve(routes.size());
    for (int o = 0; o < routes.size(); ++o)
        displays.append(
            {DisplayText(routes[o], labels), holds.isProtected(o), !holds.lockOwner(o).isEmpty()});
    return displays;
}

} // namespace kv
