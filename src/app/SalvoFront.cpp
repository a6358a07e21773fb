#include "app/SalvoFront.h"

#include "app/MatrixForm.h"
#include "control/Core.h"
#include "control/Salvos.h"
#include "ui/SalvoWindow.h"

#include <QAction>
#include <QStatusBar>

namespace kv {

SalvoFront::SalvoFront(TMatrixForm &form) : QObject(&form), m_form(form)
{
    connect(m_form.m_menu.Salvos1, &QAction::triggered, this, &SalvoFront::open);
    for (int n = 1; n <= 9; ++n) {
        auto *key = new QAction(&m_form);
        key->setObjectName(QStringLiteral("FireSalvo%1").arg(n));
        key->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_0 + n)));
        key->setShortcutContext(Qt::WindowShortcut);
        m_form.addAction(key);
        connect(key, &QAction::triggered, this, [this, n] { fireNumber(n); });
        m_keys[n - 1] = key;
    }
    // Said once at start: the window keeps saying it.
    if (const QString problem = m_form.core().salvos().problem(); !problem.isEmpty())
        say(problem);
}

void SalvoFront::open()
{
    if (!m_window) {
        Core &core = m_form.core();
        m_window = new SalvoWindow(core.salvos(), core.state(), &m_form);
        // The keys work in this window as in the main one.
        for (QAction *key : m_keys)
            m_window->addAction(key);
        connect(&core, &Core::changed, m_window, &SalvoWindow::refresh);
        connect(m_window, &SalvoWindow::fireRequested, this, &SalvoFront::fire);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SalvoFront::fire(const QString &name)
{
    // Refused as a click is while an exchange runs.
    if (m_form.refused() || m_form.core().state().Busy != 0)
        return;
    QString text;
    Core &core = m_form.core();
    m_form.actAs(Salvos::origin(name), [&] { text = core.salvos().fire(name); });
    say(text);
}

void SalvoFront::fireNumber(int n)
{
    if (m_form.refused() || m_form.core().state().Busy != 0)
        return;
    const QString name = m_form.core().salvos().names().value(n - 1);
    if (name.isEmpty()) {
        say(QStringLiteral("No salvo on Ctrl+Shift+%1").arg(n));
        return;
    }
    fire(name);
}

void SalvoFront::say(const QString &text)
{
    m_form.MainStatusBar->showMessage(text);
    if (m_window)
        m_window->showStatus(text);
}

} // namespace kv
