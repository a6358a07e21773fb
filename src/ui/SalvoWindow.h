#pragma once
// "Salvos...": the console's salvos, what firing the selected one would change now, an
// editor for new and changed ones, CSV export and import, and Fire. What a salvo may be and
// whether it may go are the core's (Salvos); the window only asks and shows.

#include "state/MatrixState.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QTableView;

namespace kv {

class Salvos;
class SalvoRoutesModel;

class SalvoWindow : public QWidget {
    Q_OBJECT
public:
    SalvoWindow(Salvos &salvos, const MatrixState &state, QWidget *parent = nullptr);

    // The name selected in the list; empty when none is.
    QString selectedName() const;
    void select(const QString &name);
    // Routes on air changed: the preview follows.
    void refresh();
    void showStatus(const QString &text);

    QListView *SalvoList = nullptr;
    QTableView *SalvoRoutesTable = nullptr;
    QLabel *SalvoChangesLabel = nullptr;
    QLabel *SalvoProblemLabel = nullptr;
    QLabel *SalvoStatusLabel = nullptr;
    QPushButton *SalvoNewButton = nullptr;
    QPushButton *SalvoEditButton = nullptr;
    QPushButton *SalvoDeleteButton = nullptr;
    QPushButton *SalvoFireButton = nullptr;
    QPushButton *SalvoImportButton = nullptr;
    QPushButton *SalvoExportButton = nullptr;
    QGroupBox *SalvoEditBox = nullptr;
    QLineEdit *SalvoNameEdit = nullptr;
    QCheckBox *SalvoOutputCheck[kMaxPorts] = {};
    QSpinBox *SalvoInputSpin[kMaxPorts] = {};
    QPushButton *SalvoCurrentRoutesButton = nullptr;
    QPushButton *SalvoSaveButton = nullptr;
    QPushButton *SalvoCancelButton = nullptr;

signals:
    // The operator fires the named salvo; the console decides whether it goes.
    void fireRequested(const QString &name);

private:
    void buildList();
    void buildEditor();
    void listChanged();
    void selectionChanged();
    void startEdit(bool fresh);
    void takeCurrentRoutes();
    void saveEdit();
    void endEdit();
    void deleteSelected();
    void exportAll();
    void importFile();
    int currentInput(int output) const; // 0-based; -1 none

    Salvos &m_salvos;
    const MatrixState &m_state;
    QStringListModel *m_names;
    SalvoRoutesModel *m_routes;
    QString m_editing; // the salvo the editor changes; empty for a new one
};

} // namespace kv
