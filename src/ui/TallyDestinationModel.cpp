#include "ui/TallyDestinationModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace kv {

namespace {
constexpr TallyProtocol kProtocols[] = {TallyProtocol::V31, TallyProtocol::V5,
                                        TallyProtocol::V5Tcp};

bool HostAllowed(const QString &host)
{
    return !host.isEmpty() && !host.contains(QLatin1Char('|')) &&
           !host.contains(QLatin1Char(' ')) && !host.contains(QLatin1Char('/'));
}
} // namespace

void TallyDestinationModel::setDestinations(const QList<TallyDestination> &list)
{
    beginResetModel();
    m_rows = list.mid(0, kMaxTallyDestinations);
    m_states.clear();
    endResetModel();
}

void TallyDestinationModel::setStates(const QStringList &states)
{
    m_states = states;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, State), index(int(m_rows.size()) - 1, State));
}

bool TallyDestinationModel::addRow()
{
    if (m_rows.size() >= kMaxTallyDestinations)
        return false;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    TallyDestination d;
    d.host = QStringLiteral("127.0.0.1");
    d.port = 8900;
    m_rows.append(d);
    endInsertRows();
    return true;
}

void TallyDestinationModel::removeRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    if (row < m_states.size())
        m_states.removeAt(row);
    endRemoveRows();
}

int TallyDestinationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TallyDestinationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TallyDestinationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TallyDestination &d = m_rows[index.row()];
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Address: return d.host;
        case Port: return d.port;
        case Protocol: return int(d.protocol);
        case Screen: return d.screen;
        case Offset: return d.offset;
        default: return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Address: return d.host;
    case Port: return d.port;
    case Protocol: return TallyProtocolName(d.protocol);
    case Screen: return d.protocol == TallyProtocol::V31 ? QVariant() : QVariant(d.screen);
    case Offset: return d.offset;
    case State: {
        const QString state = index.row() < m_states.size() ? m_states[index.row()] : QString();
        return d.thisRunOnly ? state + QStringLiteral(" (this run only)") : state;
    }
    }
    return {};
}

bool TallyDestinationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= int(m_rows.size()))
        return false;
    TallyDestination &d = m_rows[index.row()];
    bool ok = true;
    const int n = value.toInt(&ok);
    switch (index.column()) {
    case Address:
        if (!HostAllowed(value.toString().trimmed()))
            return false;
        d.host = value.toString().trimmed();
        break;
    case Port:
        if (!ok || n < 1 || n > 65535)
            return false;
        d.port = n;
        break;
    case Protocol:
        if (!ok || n < 0 || n > 2)
            return false;
        d.protocol = kProtocols[n];
        break;
    case Screen:
        if (!ok || n < 0 || n > kMaxTallyScreen)
            return false;
        d.screen = n;
        break;
    case Offset:
        if (!ok || n < kMinTallyOffset || n > kMaxTallyOffset)
            return false;
        d.offset = n;
        break;
    default: return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

QVariant TallyDestinationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const names[] = {"Address", "Port", "Protocol", "Screen", "Offset", "State"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

Qt::ItemFlags TallyDestinationModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() == State)
        return f;
    if (index.column() == Screen && m_rows[index.row()].protocol == TallyProtocol::V31)
        return f;
    return f | Qt::ItemIsEditable;
}

QWidget *TallyDestinationDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    switch (index.column()) {
    case TallyDestinationModel::Protocol: {
        auto *box = new QComboBox(parent);
        for (TallyProtocol p : kProtocols)
            box->addItem(TallyProtocolName(p));
        return box;
    }
    case TallyDestinationModel::Port:
    case TallyDestinationModel::Screen:
    case TallyDestinationModel::Offset: {
        auto *spin = new QSpinBox(parent);
        if (index.column() == TallyDestinationModel::Port)
            spin->setRange(1, 65535);
        else if (index.column() == TallyDestinationModel::Screen)
            spin->setRange(0, kMaxTallyScreen);
        else
            spin->setRange(kMinTallyOffset, kMaxTallyOffset);
        return spin;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void TallyDestinationDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(v.toInt());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(v.toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TallyDestinationDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                            const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentIndex());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        model->setData(index, spin->value());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace kv
