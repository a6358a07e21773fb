#pragma once
// The display-tally destinations as the dialog edits them: one row each, with what the sender
// says it is doing.

#include "config/TallyChoices.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kv {

class TallyDestinationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Port, Protocol, Screen, Offset, State, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setDestinations(const QList<TallyDestination> &list);
    QList<TallyDestination> destinations() const { return m_rows; }
    void setStates(const QStringList &states);
    // A new row on this machine, 5.0 over UDP; false when the list is full.
    bool addRow();
    void removeRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<TallyDestination> m_rows;
    QStringList m_states;
};

// Editors that keep each cell to what it may hold: a protocol list, numbers in range.
class TallyDestinationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

} // namespace kv
