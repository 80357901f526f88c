#include "channel/FrameListModel.h"

#include <QCoreApplication>

#include "app/InterfaceLanguage.h"
#include "channel/CConnection.h"
#include "channel/FrameText.h"
#include "trace/TimeText.h"

namespace {
const char* const kTitles[FrameListModel::kColumnCount] = {
    QT_TRANSLATE_NOOP("FrameListModel", "序号"),
    QT_TRANSLATE_NOOP("FrameListModel", "方向"),
    QT_TRANSLATE_NOOP("FrameListModel", "帧类型"),
    QT_TRANSLATE_NOOP("FrameListModel", "帧格式"),
    QT_TRANSLATE_NOOP("FrameListModel", "帧ID"),
    QT_TRANSLATE_NOOP("FrameListModel", "长度"),
    QT_TRANSLATE_NOOP("FrameListModel", "数据"),
    QT_TRANSLATE_NOOP("FrameListModel", "时间"),
    "Δt",
};
constexpr int kWidths[FrameListModel::kColumnCount] = {50, 50, 65, 65, 80, 50, 200, 115, 90};

QString HeaderToolTip(int section, FrameListModel::TimeColumn mode)
{
    if (section == FrameListModel::kTimeColumn) {
        return FrameListModel::tr(mode == FrameListModel::TimeColumn::WallClock
                                     ? QT_TRANSLATE_NOOP("FrameListModel", "帧的时刻（时:分:秒.毫秒）。")
                                     : QT_TRANSLATE_NOOP("FrameListModel", "自链路启动起的秒数（精确到微秒）。"))
               + FrameListModel::tr("接收帧的时间在每次读取套接字时取得（解码之前），同一次读取的帧时间相同；"
                                   "发送帧的时间在写出时取得。右键单击表头可切换显示方式。");
    }
    if (section == FrameListModel::kDeltaColumn)
        return FrameListModel::tr("与同一方向、同一帧ID的上一帧相隔的秒数；该帧ID的第一帧为空。");
    return QString();
}
} // namespace

static_assert(FrameRowStore::kCapacity <= 65536, "the filter index holds store rows in 16 bits");

FrameListModel::FrameListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection)
{
    InterfaceLanguage::FollowLanguage(this);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kDefaultRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &FrameListModel::Flush);
    connect(&connection, &CConnection::rowsAppended, this, &FrameListModel::OnRowsAppended);
    connect(&connection, &CConnection::rowsReset, this, &FrameListModel::OnRowsReset);
    m_syncedCount = connection.Rows().Count();
    m_syncedCounter = uint32_t(connection.RowCount());
    m_viewCount = m_shownViewCount = m_syncedCount;
}

int FrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRowCount;
}

int FrameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const FrameRowStore& FrameListModel::Source() const
{
    return m_paused ? m_pausedRows : m_connection.Rows();
}

int FrameListModel::StoreRowOf(int viewRow) const
{
    if (viewRow < 0 || viewRow >= m_viewCount)
        return -1;
    return m_filtered ? int(m_visible[size_t(viewRow)]) : viewRow;
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= kRowCount || index.column() >= kColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    const int row = StoreRowOf(index.row());
    if (row < 0)
        return QString();
    const FrameRowStore& rows = Source();
    switch (index.column()) {
    case kTimeColumn:
        return m_timeMode == TimeColumn::WallClock ? WallClockText(rows.WallUsAt(row))
                                                   : SecondsText(rows.TimeUsAt(row));
    case kDeltaColumn: {
        const int64_t delta = rows.DeltaUsAt(row);
        return delta == FrameRowStore::kNoDelta ? QString() : SecondsText(delta);
    }
    case kColDirection:
    case kColFrameType:
    case kColFrameFormat:
        // The stored text is also the log file's; only the shown one follows the language.
        return QCoreApplication::translate(
            "FrameText", rows.CellText(row, index.column()).toUtf8().constData());
    default:
        return rows.CellText(row, index.column());
    }
}

QVariant FrameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tr(kTitles[section]);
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

void FrameListModel::ScheduleRefresh()
{
    if (!m_refresh.isActive())
        m_refresh.start();
}

void FrameListModel::OnRowsAppended()
{
    if (m_paused)
        return;
    Sync(false);
    ScheduleRefresh();
}

void FrameListModel::OnRowsReset()
{
    if (m_paused) {
        // Clearing the list is the user's own command: the paused view empties too.
        m_pausedRows.Clear();
        m_visible.clear();
        m_viewCount = 0;
        m_changedFrom = 0;
    } else {
        Sync(true);
    }
    ScheduleRefresh();
}

void FrameListModel::Sync(bool rebuild)
{
    const FrameRowStore& rows = Source();
    const int count = rows.Count();
    const uint32_t counter = uint32_t(m_connection.RowCount());
    // Rows counted since the last sync. When more were counted than the store grew by, the store
    // restarted with the newest row (or was cleared): every row shown before may have changed.
    const uint32_t added = counter - m_syncedCounter;
    const bool grewInPlace = !rebuild && count >= m_syncedCount && added == uint32_t(count - m_syncedCount);
    int first = grewInPlace ? m_syncedCount : 0;
    if (m_filtered) {
        if (!grewInPlace)
            m_visible.clear();
        const size_t before = m_visible.size();
        CanFrame frame;
        for (int r = first; r < count; ++r) {
            frame = rows.FrameAt(r);
            if (m_filter.Matches(frame))
                m_visible.push_back(uint16_t(r));
        }
        first = int(before);
        m_rowsAdded = m_rowsAdded || m_visible.size() > before;
        m_viewCount = int(m_visible.size());
    } else {
        m_rowsAdded = m_rowsAdded || (count > first);
        m_viewCount = count;
    }
    m_changedFrom = std::min(m_changedFrom, first);
    m_syncedCount = count;
    m_syncedCounter = counter;
}

void FrameListModel::Flush()
{
    m_refresh.stop();
    const int last = std::max(m_viewCount, m_shownViewCount) - 1;
    const int first = m_changedFrom;
    const bool rowsAdded = m_rowsAdded && m_viewCount > 0;
    m_changedFrom = INT_MAX;
    m_rowsAdded = false;
    m_shownViewCount = m_viewCount;
    if (last >= first)
        Q_EMIT dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
    if (rowsAdded)
        Q_EMIT newestRowChanged(m_viewCount - 1);
}

void FrameListModel::SetFilter(const FrameFilter& filter)
{
    m_filter = filter;
    m_filtered = filter.IsActive();
    m_visible.clear();
    if (m_filtered)
        m_visible.reserve(size_t(FrameRowStore::kCapacity));
    else
        m_visible.shrink_to_fit();
    Sync(true);
    Flush();
}

void FrameListModel::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    if (paused) {
        // The store restarts when it is full, so the rows shown are copied, not referred to.
        m_pausedRows = m_connection.Rows();
        m_paused = true;
        return;
    }
    m_paused = false;
    m_pausedRows = FrameRowStore();
    Sync(true);
    Flush();
}

bool FrameListModel::FrameAtRow(int row, CanFrame& frame) const
{
    const int stored = StoreRowOf(row);
    if (stored < 0)
        return false;
    frame = Source().FrameAt(stored);
    return true;
}

int FrameListModel::FindRow(const FrameFilter& query, int from, bool forward) const
{
    const int n = m_viewCount;
    if (n == 0)
        return -1;
    if (from < 0 || from >= n)
        from = forward ? -1 : n;
    const FrameRowStore& rows = Source();
    for (int k = 1; k <= n; ++k) {
        const int row = ((forward ? from + k : from - k) % n + n) % n;
        if (query.Matches(rows.FrameAt(StoreRowOf(row))))
            return row;
    }
    return -1;
}

QStringList FrameListModel::HeaderTexts() const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

QStringList FrameListModel::RowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << data(index(row, c), Qt::DisplayRole).toString();
    return texts;
}
