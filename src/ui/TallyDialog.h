#pragma once
// "Display Tally": whether the console sends display tally, and where to (up to eight
// destinations), with what each destination is doing. The dialog holds the choices; applying
// them is done above it.

#include "config/TallyChoices.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QTableView;

namespace kv {

class TallyDestinationModel;

class TallyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TallyDialog(QWidget *parent = nullptr);

    void setChoices(bool enabled, const QList<TallyDestination> &list);
    bool enabledChoice() const;
    QList<TallyDestination> destinations() const;
    void setStates(const QStringList &states);

    QCheckBox *enabledBox() const { return m_enabled; }
    QTableView *table() const { return m_table; }
    TallyDestinationModel *model() const { return m_model; }

signals:
    void applyRequested();

private:
    void updateButtons();

    QCheckBox *m_enabled;
    QTableView *m_table;
    TallyDestinationModel *m_model;
    QPushButton *m_add;
    QPushButton *m_remove;
};

} // namespace kv
