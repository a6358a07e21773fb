#pragma once
// The selected salvo's routes beside what each output carries now; the routes already on
// air (firing leaves them alone) are greyed.

#include <QAbstractTableModel>
#include <QList>

namespace kv {

class SalvoRoutesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        int output = 0; // 0-based
        int input = 0;  // the salvo's, 0-based
        int now = -1;   // on air now, 0-based; -1 none or no such output
        bool changes = false;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Row> m_rows;
};

} // namespace kv
