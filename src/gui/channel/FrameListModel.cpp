/*
 * Presents a connection's row store as a table whose rows are tied to frame serials, not to store
 * positions. Reads go from view row to serial to store row, so they stay right while the store
 * drops old frames. New rows only start a timer; Flush then reports removals and insertions to the
 * view together. Filtering keeps a list of matching serials, and pausing swaps the live store for
 * a copy, both behind the same look-ups. The row bookkeeping must change only inside a begin/end
 * pair or a layout change, or the view and the model disagree.
 */
#include "channel/FrameListModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

#include "app/InterfaceLanguage.h"
#include "channel/CConnection.h"
#include "channel/FrameText.h"
#include "signals/SignalText.h"
#include "trace/TimeText.h"

namespace {
// Indexed by column number, as kWidths is. The texts are only marked here and translated in
// headerData, so the titles can follow the language.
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
    QT_TRANSLATE_NOOP("FrameListModel", "报文"),
};
constexpr int kWidths[FrameListModel::kColumnCount] = {50, 50, 65, 65, 80, 50, 200, 115, 90, 150};

QString HeaderToolTip(int section, FrameListModel::TimeColumn mode)
{
    if (section == FrameListModel::kTimeColumn) {
        return FrameListModel::tr(mode == FrameListModel::TimeColumn::WallClock
                                     ? QT_TRANSLATE_NOOP("FrameListModel", "帧的时刻（时:分:秒.毫秒）。")
                                     : QT_TRANSLATE_NOOP("FrameListModel", "自链路启动起的秒数（精确到微秒）。"))
               + FrameListModel::tr("接收帧的时间是内核收到它的时刻：UDP为该数据报到达的时刻，TCP为该次读取中"
                                   "最新字节到达的时刻（同一次读取的帧时间相同）；内核未给出时间时为读取套接字的"
                                   "时刻（“诊断”页计数）。发送帧的时间是开始写出的时刻。右键单击表头可切换显示方式。");
    }
    if (section == FrameListModel::kDeltaColumn)
        return FrameListModel::tr("与同一方向、同一帧ID的上一帧相隔的秒数；该帧ID的第一帧为空。");
    if (section == FrameListModel::kMessageColumn)
        return FrameListModel::tr("帧在本窗口数据库中的报文名；J1939报文附源地址。右键单击表头可隐藏此列。");
    return QString();
}
} // namespace

FrameListModel::FrameListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection)
{
    InterfaceLanguage::FollowLanguage(this);
    // Single shot, and OnRowsAppended leaves a running timer alone, so a steady stream of rows
    // cannot keep putting the tick off.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kDefaultRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &FrameListModel::Flush);
    connect(&connection, &CConnection::rowsAppended, this, &FrameListModel::OnRowsAppended);
    connect(&connection, &CConnection::rowsReset, this, &FrameListModel::OnRowsReset);
    Rebuild();
}

int FrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FrameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const FrameRowStore& FrameListModel::Source() const
{
    return m_paused ? m_pausedRows : m_connection.Rows();
}

uint64_t FrameListModel::SerialOf(int row) const
{
    // The row must be within 0 to m_rows - 1; nothing is checked here. Unfiltered, row 3 with
    // m_first 500 is serial 503; filtered, it is the fourth entry of m_visible.
    return m_filtered ? m_visible[size_t(row)] : m_first + uint64_t(row);
}

int FrameListModel::RowOfSerial(uint64_t serial) const
{
    // The serial is compared with m_first before subtracting, since the unsigned difference would
    // wrap for an older one.
    if (!m_filtered)
        return serial >= m_first && serial - m_first < uint64_t(m_rows) ? int(serial - m_first) : -1;
    // The search stops at m_rows: later entries match too, but the view does not know them yet.
    // Serials are added in ascending order, which the binary search needs.
    const auto end = m_visible.begin() + m_rows;
    const auto it = std::lower_bound(m_visible.begin(), end, serial);
    return it != end && *it == serial ? int(it - m_visible.begin()) : -1;
}

int FrameListModel::StoreRowOf(int row) const
{
    if (row < 0 || row >= m_rows)
        return kUnreadable;
    const FrameRowStore& rows = Source();
    // A frame that left the store gives a negative row: serial 95 with a first serial of 100 wraps
    // as unsigned and becomes -5 in the cast. It is still readable while Left() is at least 5.
    const int64_t stored = int64_t(SerialOf(row) - rows.FirstSerial());
    return stored >= -rows.Left() && stored < rows.Count() ? int(stored) : kUnreadable;
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= kColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            index.column() == kMessageColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    const int row = StoreRowOf(index.row());
    if (row == kUnreadable)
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
    case kMessageColumn:
        return MessageText(rows.FrameAt(row));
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
    // The title is the same in both modes; the tool tip is what depends on the mode.
    Q_EMIT headerDataChanged(Qt::Horizontal, kTimeColumn, kTimeColumn);
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, kTimeColumn), index(m_rows - 1, kTimeColumn), {Qt::DisplayRole});
}

bool FrameListModel::HasMessageNames() const
{
    const auto& databases = m_connection.Signals().Databases();
    return databases && !databases->Empty();
}

QString FrameListModel::MessageText(const CanFrame& frame) const
{
    // One hash look-up per row shown: nothing is decoded.
    const auto& databases = m_connection.Signals().Databases();
    if (!databases)
        return QString();
    const uint32_t id = IdentifierOf(frame);
    const DatabaseMatch match = databases->Find(id, frame.bExtended != 0);
    return match ? QString::fromStdString(MessageNameText(*match.message, id)) : QString();
}

void FrameListModel::MessageNamesChanged()
{
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, kMessageColumn), index(m_rows - 1, kMessageColumn), {Qt::DisplayRole});
}

int FrameListModel::ColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

void FrameListModel::SetRefreshInterval(int ms)
{
    // The requested delay is kept apart from the one in use, so that coming back into sight
    // restores it. A request of 30 ms runs at 250 out of sight; one of 400 stays 400 in both
    // states.
    m_refreshMs = ms;
    m_refresh.setInterval(m_inSight ? ms : std::max(ms, kOutOfSightRefreshMs));
}

void FrameListModel::SetInSight(bool inSight)
{
    if (inSight == m_inSight)
        return;
    m_inSight = inSight;
    SetRefreshInterval(m_refreshMs);
    if (inSight)
        Flush();
}

void FrameListModel::OnRowsAppended()
{
    // Nothing is scanned or timed while paused; SetPaused(false) catches up from m_scanned.
    if (m_paused)
        return;
    if (m_filtered)
        Scan();
    // Rows the view has are read until it is told they left, unless their storage was reused
    // already (tens of thousands of frames since the last tick): then it is told at once.
    if (m_rows > 0 && StoreRowOf(0) == kUnreadable)
        Flush();
    else if (!m_refresh.isActive())
        m_refresh.start();
}

void FrameListModel::OnRowsReset()
{
    // Clearing the list is the user's own command: a paused view empties too.
    beginResetModel();
    if (m_paused)
        m_pausedRows.Clear();
    // A paused list stays paused: Source() is still the copy, now emptied, so the rows are counted
    // from that.
    Rebuild();
    endResetModel();
}

void FrameListModel::Scan()
{
    const FrameRowStore& rows = Source();
    const uint64_t first = rows.FirstSerial();
    // Rows the view was never told of that left already are no longer kept for it.
    if (m_rows == 0) {
        while (!m_visible.empty() && m_visible.front() < first)
            m_visible.pop_front();
    }
    // Each row is tested once, and rows that left before being looked at are skipped. With
    // m_scanned 120, a first serial of 150 and an end of 160, serials 150 to 159 are read as store
    // rows 0 to 9.
    for (uint64_t serial = std::max(m_scanned, first); serial < rows.EndSerial(); ++serial) {
        if (m_filter.Matches(rows.FrameAt(int(serial - first))))
            m_visible.push_back(serial);
    }
    m_scanned = rows.EndSerial();
}

// Sends no signals itself: the callers wrap it in a reset or a layout change, and the constructor
// runs it before a view can be attached.
void FrameListModel::Rebuild()
{
    const FrameRowStore& rows = Source();
    m_visible.clear();
    m_first = rows.FirstSerial();
    m_scanned = m_first;
    if (m_filtered) {
        Scan();
        m_rows = int(m_visible.size());
    } else {
        m_rows = rows.Count();
    }
}

void FrameListModel::Flush()
{
    // A direct call does the pending tick's work too; the next appended row starts the timer
    // again.
    m_refresh.stop();
    const FrameRowStore& rows = Source();
    const uint64_t first = rows.FirstSerial();
    // The rows that left the store leave the view, the oldest first.
    int gone = 0;
    if (m_filtered) {
        while (gone < m_rows && m_visible[size_t(gone)] < first)
            ++gone;
    } else if (first > m_first) {
        // More frames may have left than the view has rows. With m_first 100, 50 rows and a first
        // serial of 180, gone is 50 and m_first becomes 150; the step for an empty view below then
        // moves it to 180.
        gone = int(std::min<uint64_t>(first - m_first, uint64_t(m_rows)));
    }
    if (gone > 0) {
        Q_EMIT oldestRowsLeaving(gone);
        beginRemoveRows(QModelIndex(), 0, gone - 1);
        if (m_filtered)
            m_visible.erase(m_visible.begin(), m_visible.begin() + gone);
        else
            m_first += uint64_t(gone);
        m_rows -= gone;
        endRemoveRows();
    }
    // Rows that arrived and left again before the view heard of them are passed over.
    if (m_rows == 0) {
        if (m_filtered) {
            while (!m_visible.empty() && m_visible.front() < first)
                m_visible.pop_front();
        } else {
            m_first = std::max(m_first, first);
        }
    }
    // All rows known minus those already told. This relies on the removal having been done first,
    // so that m_first and m_rows describe the same rows.
    const int added = m_filtered ? int(m_visible.size()) - m_rows : int(rows.EndSerial() - m_first) - m_rows;
    if (added > 0) {
        beginInsertRows(QModelIndex(), m_rows, m_rows + added - 1);
        m_rows += added;
        endInsertRows();
        Q_EMIT newestRowChanged(m_rows - 1);
    }
}

void FrameListModel::SetFilter(const FrameFilter& filter)
{
    m_refresh.stop();
    // A layout change, not a reset: a row shown before and after keeps its selection.
    Q_EMIT layoutAboutToBeChanged();
    // Taken after layoutAboutToBeChanged, because the selection model saves its selection as
    // persistent indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    std::vector<uint64_t> serials;
    serials.reserve(size_t(before.size()));
    // The serials must be read before the filter changes, as SerialOf depends on m_filtered and
    // m_visible.
    for (const QModelIndex& index : before)
        serials.push_back(SerialOf(index.row()));
    m_filter = filter;
    m_filtered = filter.IsActive();
    Rebuild();
    if (!m_filtered)
        m_visible.shrink_to_fit();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = RowOfSerial(serials[size_t(i)]);
        // A frame no longer shown gets an invalid index, which drops it from the selection. If
        // serials 101, 105 and 109 match, a selected 105 moves to row 1.
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    if (m_rows > 0)
        Q_EMIT newestRowChanged(m_rows - 1);
}

void FrameListModel::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    if (paused) {
        // The view is brought up to date, then shows a copy of those rows, which the store goes
        // on replacing.
        Flush();
        // Flush has to run first, while Source() is still the live store. The view's rows go on
        // being found by serial, now in the copy.
        m_pausedRows = m_connection.Rows().KeptRows();
        m_paused = true;
        return;
    }
    // Cleared before Scan and Flush, so that both read the live store again.
    m_paused = false;
    m_pausedRows = FrameRowStore();
    if (m_filtered)
        Scan();
    Flush();
}

bool FrameListModel::FrameAtRow(int row, CanFrame& frame) const
{
    const int stored = StoreRowOf(row);
    if (stored == kUnreadable)
        return false;
    frame = Source().FrameAt(stored);
    return true;
}

int FrameListModel::FindRow(const FrameFilter& query, int from, bool forward) const
{
    const int n = m_rows;
    if (n == 0)
        return -1;
    // Both starting values lie just outside the list, so the first step lands on row 0 going
    // forward or n - 1 going back.
    if (from < 0 || from >= n)
        from = forward ? -1 : n;
    CanFrame frame;
    // Runs to n inclusive, so a valid starting row is tested last: if it is the only match, it is
    // found again.
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, hence the added n. With 5 rows,
        // going back from row 0 gives -1, then 4.
        const int row = ((forward ? from + k : from - k) % n + n) % n;
        if (FrameAtRow(row, frame) && query.Matches(frame))
            return row;
    }
    return -1;
}

QStringList FrameListModel::HeaderTexts() const
{
    QStringList texts;
    // The message column is the last, so its index serves as the count of the columns before it.
    // RowTexts makes the same choice, which keeps the cells under their titles.
    const int columns = HasMessageNames() ? kColumnCount : kMessageColumn;
    for (int c = 0; c < columns; ++c)
        texts << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

QStringList FrameListModel::RowTexts(int row) const
{
    QStringList texts;
    const int columns = HasMessageNames() ? kColumnCount : kMessageColumn;
    for (int c = 0; c < columns; ++c)
        texts << data(index(row, c), Qt::DisplayRole).toString();
    return texts;
}
