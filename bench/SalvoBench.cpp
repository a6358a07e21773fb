// A salvo of 16 outputs fired from the Salvos window over the pty: 16 RTEMP and one TAKE 1,
// from the click to the take's last byte, against the line time of those bytes.

#include "ConsoleBench.h"

#include "control/Core.h"
#include "control/Salvos.h"
#include "ui/SalvoWindow.h"

#include <QAction>
#include <QTabWidget>

namespace kv::bench {

void ConsoleBench::measureSalvo(int runs)
{
    TMatrixForm &f = *m_form;
    Salvos &salvos = f.core().salvos();
    // The operator's own salvos stay where they are.
    salvos.load(m_dir.filePath(QStringLiteral("salvos.csv")));
    // Two salvos that move every output, so that each firing sends all 16 routes.
    Salvo a{QStringLiteral("BENCH A"), {}}, b{QStringLiteral("BENCH B"), {}};
    for (int o = 0; o < 16; ++o) {
        a.routes.append({o, o});
        b.routes.append({o, (o + 1) % 16});
    }
    salvos.add(a);
    salvos.add(b);
    f.menu().Salvos1->trigger();
    auto *window = f.findChild<SalvoWindow *>(QStringLiteral("Salvos1"));
    settle();

    QList<Action> fired;
    for (int i = 0; i < runs; ++i) {
        window->select(i % 2 ? b.name : a.name);
        const Action action = click(QStringLiteral("SalvoFireButton"));
        // The first firing of A may find some outputs already right: only whole salvos count.
        if (action.lines == 17)
            fired.append(action);
    }
    clickRows(QStringLiteral("salvo of 16 outputs, SalvoFireButton"), fired, 2.0);
    window->close();
}

} // namespace kv::bench
