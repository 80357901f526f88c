#include "channel/LinkEventListModel.h"

#include "channel/CConnection.h"

LinkEventListModel::LinkEventListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection), m_rows(int(connection.Events().Size()))
{
    connect(&connection, &CConnection::linkEventAdded, this, &LinkEventListModel::OnEventAdded);
}

int LinkEventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LinkEventListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant LinkEventListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (size_t(index.row()) >= m_connection.Events().Size())
        return {};
    const LinkEvent& e = m_connection.Events().At(size_t(index.row()));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case kTime: return e.TimeText();
        case kEvent: return e.state;
        case kDetail: return e.detail;
        default: return {};
        }
    }
    return {};
}

QVariant LinkEventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kTime: return QStringLiteral("时间");
    case kEvent: return QStringLiteral("事件");
    case kDetail: return QStringLiteral("原因 / 详情");
    default: return {};
    }
}

void LinkEventListModel::OnEventAdded()
{
    const int size = int(m_connection.Events().Size());
    // One event was added; the list may have dropped its oldest to make room.
    const int dropped = m_rows + 1 - size;
    if (dropped > 0) {
        beginRemoveRows({}, 0, dropped - 1);
        m_rows -= dropped;
        endRemoveRows();
    }
    beginInsertRows({}, m_rows, size - 1);
    m_rows = size;
    endInsertRows();
}
