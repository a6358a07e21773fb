#include "ui/SalvoRoutesModel.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace kv {

void SalvoRoutesModel::setRows(const QList<Row> &rows)
{
    if (rows.size() == m_rows.size()) {
        m_rows = rows;
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 2));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int SalvoRoutesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SalvoRoutesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SalvoRoutesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return r.output + 1;
        case 1: return r.input + 1;
        default: return r.now < 0 ? QVariant(QStringLiteral("--")) : QVariant(r.now + 1);
        }
    }
    if (role == Qt::ForegroundRole && !r.changes)
        return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (role == Qt::ToolTipRole)
        return r.changes ? QStringLiteral("Firing changes this output")
                         : QStringLiteral("Already on air: firing leaves it alone");
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant SalvoRoutesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("Output");
    case 1: return QStringLiteral("Input");
    default: return QStringLiteral("On air now");
    }
}

} // namespace kv
