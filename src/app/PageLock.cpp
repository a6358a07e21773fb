#include "app/PageLock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kv {

PageLock::PageLock(QWidget *pages) : QObject(pages), m_pages(pages)
{
    m_showDisabled.setSingleShot(true);
    m_showDisabled.setInterval(kShowDisabledAfterMs);
    connect(&m_showDisabled, &QTimer::timeout, this, &PageLock::showDisabled);
}

PageLock::~PageLock() { stopHolding(); }

void PageLock::setEnabled(bool enabled)
{
    if (!enabled && m_pages->isEnabled() && !m_holding) {
        m_holding = true;
        QCoreApplication::instance()->installEventFilter(this);
        m_showDisabled.start();
    }
    m_pages->setEnabled(enabled);
    if (enabled && m_holding)
        stopHolding();
}

void PageLock::stopHolding()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_showDisabled.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    // The window's repaint manager waits for the request it posted: post it again, now that
    // the pages show what they are.
    if (m_paintHeld)
        QCoreApplication::postEvent(m_pages->window(), new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    m_paintHeld = false;
}

void PageLock::showDisabled()
{
    if (!m_holding)
        return;
    stopHolding();
    m_pages->update(); // the page and every control on it
}

bool PageLock::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Held back only for the page area; the widget's state itself has already changed.
        return widget == m_pages || m_pages->isAncestorOf(widget);
    case QEvent::UpdateRequest:
        if (widget != m_pages->window())
            return false;
        m_paintHeld = true;
        return true;
    default: return false;
    }
}

} // namespace kv
