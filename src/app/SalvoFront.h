#pragma once
// Salvos on the window: the Tools menu's "Salvos..." window, Ctrl+Shift+1 to 9 for the first
// nine, each fired under its own origin as a click would be, refused while an exchange runs.

#include <QObject>

class QAction;

namespace kv {

class SalvoWindow;
class TMatrixForm;

class SalvoFront : public QObject {
    Q_OBJECT
public:
    explicit SalvoFront(TMatrixForm &form);

    void open();
    // Fires the named salvo as the operator asked, and says how it went.
    void fire(const QString &name);
    // Ctrl+Shift+n: the n-th salvo in the window's order (from 1).
    void fireNumber(int n);
    SalvoWindow *window() const { return m_window; }

private:
    void say(const QString &text);

    TMatrixForm &m_form;
    SalvoWindow *m_window = nullptr; // made when first opened
    QAction *m_keys[9] = {};
};

} // namespace kv
