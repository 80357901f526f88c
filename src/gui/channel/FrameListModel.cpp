#include "channel/FrameListModel.h"

#include "channel/CConnection.h"

namespace {
const char* const kTitles[FrameListModel::kColumnCount] = {"序号", "方向", "帧类型", "帧格式", "帧ID", "长度", "数据"};
constexpr int kWidths[FrameListModel::kColumnCount] = {50, 50, 65, 65, 80, 50, 200};
} // namespace

FrameListModel::FrameListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kDefaultRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &FrameListModel::Flush);
    connect(&connection, &CConnection::rowsAppended, this, &FrameListModel::OnRowsAppended);
    connect(&connection, &CConnection::rowsReset, this, &FrameListModel::OnRowsReset);
    m_shownCount = connection.Rows().Count();
    m_shownCounter = uint32_t(connection.RowCount());
}

int FrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRowCount;
}

int FrameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= kRowCount || index.column() >= kColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (index.row() >= m_connection.Rows().Count())
        return QString();
    return m_connection.Rows().CellText(index.row(), index.column());
}

QVariant FrameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

int FrameListModel::ColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

void FrameListModel::OnRowsAppended()
{
    if (!m_refresh.isActive())
        m_refresh.start();
}

void FrameListModel::OnRowsReset()
{
    m_resetPending = true;
    if (!m_refresh.isActive())
        m_refresh.start();
}

void FrameListModel::Flush()
{
    m_refresh.stop();
    const int count = m_connection.Rows().Count();
    const uint32_t counter = uint32_t(m_connection.RowCount());
    // Rows counted since the last flush. When more were counted than the store grew by, the store
    // restarted with the newest row (or was cleared): every row shown before may have changed.
    const uint32_t added = counter - m_shownCounter;
    const bool grewInPlace = !m_resetPending && count >= m_shownCount && added == uint32_t(count - m_shownCount);
    const int first = grewInPlace ? m_shownCount : 0;
    const int last = qMax(count, grewInPlace ? count : m_shownCount) - 1;
    m_resetPending = false;
    const bool rowsAdded = added != 0 && count > 0;
    m_shownCount = count;
    m_shownCounter = counter;
    if (last >= first)
        Q_EMIT dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
    if (rowsAdded)
        Q_EMIT newestRowChanged(count - 1);
}
