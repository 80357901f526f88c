/*
 * Presents a connection's bounded event log as table rows and keeps that row range in step as the
 * log grows and drops entries. Rows are numbered from the count of events ever added, which data()
 * turns back into a log position on each read. The connection's signal drives the updates: rows of
 * dropped events are removed first, then new ones are appended.
 */
#include "channel/LinkEventListModel.h"

#include "app/InterfaceLanguage.h"
#include "channel/CConnection.h"

#include <QCoreApplication>
#include <algorithm>

LinkEventListModel::LinkEventListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , m_connection(connection)
    , m_first(connection.Events().TotalAdded() - connection.Events().Size())
    , m_rows(int(connection.Events().Size()))
{
    InterfaceLanguage::FollowLanguage(this);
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
    // Null when the log has already dropped this event but the row removal has not been announced
    // yet.
    const LinkEvent* event = EventAt(index.row());
    if (!event)
        return {};
    const LinkEvent& e = *event;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case kTime:
            return e.TimeText();
        case kEvent:  // stored as the connection reports it
            // The stored state text is itself the translation key, so a cell follows the language
            // in use when it is drawn; without a translation the stored text is shown.
            return QCoreApplication::translate("CConnection", e.state.toUtf8().constData());
        case kDetail:
            return e.detail;
        default:
            return {};
        }
    }
    return {};
}

QVariant LinkEventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kTime:
        return tr("时间");
    case kEvent:
        return tr("事件");
    case kDetail:
        return tr("原因 / 详情");
    default:
        return {};
    }
}

const LinkEvent* LinkEventListModel::EventAt(int row) const
{
    const LinkEventLog& log = m_connection.Events();
    const uint64_t oldest = log.TotalAdded() - log.Size();
    // With m_first 10 and row 3 this is event 13; if the log now starts at 12, it is read from
    // position 1.
    const uint64_t event = m_first + uint64_t(row);
    if (event < oldest || event >= log.TotalAdded())
        return nullptr;
    return &log.At(size_t(event - oldest));
}

void LinkEventListModel::OnEventAdded()
{
    const LinkEventLog& log = m_connection.Events();
    const uint64_t oldest = log.TotalAdded() - log.Size();
    // The list may have dropped its oldest events to make room for the new one.
    if (m_first < oldest) {
        // Capped at m_rows because events may have come and gone without ever being shown as rows.
        const int dropped = int(std::min<uint64_t>(oldest - m_first, uint64_t(m_rows)));
        if (dropped > 0) {
            beginRemoveRows({}, 0, dropped - 1);
            m_rows -= dropped;
            m_first = oldest;
            endRemoveRows();
        }
        m_first = oldest;
    }
    // For a full log of 100 with m_first 0, the 101st event makes oldest 1: one row is removed,
    // leaving 99, then rows is 101 - 1 = 100 and row 99 is inserted.
    const int rows = int(log.TotalAdded() - m_first);
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}
