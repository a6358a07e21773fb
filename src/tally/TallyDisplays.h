#pragma once
// What the display under each output shows, from the core as front ends see it.

#include "tally/TallyPackets.h"

#include <QList>
#include <QStringList>

namespace kv {

class RemoteConsole;

// The input's label, its number where the label is empty, "--" for no input (-1 or a number
// with no label behind it).
QString DisplayText(int input, const QStringList &inputLabels);

// One display a model's output, in output order.
QList<TallyDisplay> CurrentDisplays(RemoteConsole &console);

} // namespace kv
