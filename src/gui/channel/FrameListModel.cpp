#include "channel/FrameListModel.h"

#include "channel/CConnection.h"
#include "trace/TimeText.h"

namespace {
const char* const kTitles[FrameListModel::kColumnCount] = {"序号", "方向", "帧类型", "帧格式", "帧ID",
                                                           "长度", "数据", "时间", "Δt"};
constexpr int kWidths[FrameListModel::kColumnCount] = {50, 50, 65, 65, 80, 50, 200, 115, 90};

QString HeaderToolTip(int section, FrameListModel::TimeColumn mode)
{
    if (section == FrameListModel::kTimeColumn) {
        return QString::fromUtf8(mode == FrameListModel::TimeColumn::WallClock
                                     ? "帧的时刻（时:分:秒.毫秒）。"
                                     : "自链路启动起的秒数（精确到微秒）。")
               + QString::fromUtf8("接收帧的时间在每次读取套接字时取得（解码之前），同一次读取的帧时间相同；"
                                   "发送帧的时间在写出时取得。右键单击表头可切换显示方式。");
    }
    if (section == FrameListModel::kDeltaColumn)
        return QString::fromUtf8("与同一方向、同一帧ID的上一帧相隔的秒数；该帧ID的第一帧为空。");
    return QString();
}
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
    const FrameRowStore& rows = m_connection.Rows();
    if (index.row() >= rows.Count())
        return QString();
    switch (index.column()) {
    case kTimeColumn:
        return m_timeMode == TimeColumn::WallClock ? WallClockText(rows.WallUsAt(index.row()))
                                                   : SecondsText(rows.TimeUsAt(index.row()));
    case kDeltaColumn: {
        const int64_t delta = rows.DeltaUsAt(index.row());
        return delta == FrameRowStore::kNoDelta ? QString() : SecondsText(delta);
    }
    default:
        return rows.CellText(index.row(), index.column());
    }
}

QVariant FrameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole) {
        const QString tip = HeaderToolTip(section, m_timeMode);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

void FrameListModel::SetTimeMode(TimeColumn mode)
{
    if (mode == m_timeMode)
        return;
    m_timeMode = mode;
    Q_EMIT headerDataChanged(Qt::Horizontal, kTimeColumn, kTimeColumn);
    Q_EMIT dataChanged(index(0, kTimeColumn), index(kRowCount - 1, kTimeColumn), {Qt::DisplayRole});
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
