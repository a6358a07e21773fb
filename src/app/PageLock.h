#pragma once
// Disables and enables the page area around an exchange without repainting it for nothing.
//
// An exchange disables the pages, waits for the switcher while the event loop runs, and
// enables them again. Most exchanges end within a few milliseconds, before the operator could
// see anything, yet a paint in between would draw every control of the page disabled and then
// enabled again, which takes longer than the exchange on the line. So while the pages are
// disabled the window's paints are held back, for kShowDisabledAfterMs at most: an exchange
// that ends sooner is painted once, afterwards, with whatever it changed; one that lasts
// longer (a slow or silent switcher, a status read) shows the pages disabled and the window
// paints as usual from then on.

#include <QObject>
#include <QTimer>

class QWidget;

namespace kv {

// Shorter than an operator notices; longer than a command's answer on the line.
inline constexpr int kShowDisabledAfterMs = 100;

class PageLock : public QObject {
public:
    explicit PageLock(QWidget *pages); // a child of pages
    ~PageLock() override;
    void setEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopHolding();
    void showDisabled();

    QWidget *m_pages;
    QTimer m_showDisabled;
    bool m_holding = false;
    bool m_paintHeld = false;
};

} // namespace kv
