/*
 * Presents the connection's IdStatistics as a table, one row per entry plus an optional last row
 * that sums up the other identifiers. The model keeps no copy of the figures: m_rows maps each row
 * to an entry index, or to kOthers, and CellText reads the statistics when a view asks. Refresh,
 * driven by a timer while SetRefreshing is on, brings m_rows in line with the statistics, sorts
 * again and tells views what to repaint. Sorting permutes only m_rows, so entry indexes keep their
 * meaning and also serve as the order of appearance.
 */
#include "channel/IdStatisticsModel.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "app/InterfaceLanguage.h"
#include "channel/CConnection.h"
#include "signals/SignalText.h"
#include "trace/TimeText.h"

namespace {

// Indexed by column number, like kWidths, so both must follow the order of the Column constants.
// The strings are source texts; headerData translates them at each request.
const char* const kTitles[IdStatisticsModel::kColumnCount] = {
    QT_TRANSLATE_NOOP("IdStatisticsModel", "方向"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "帧类型"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "帧格式"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "帧ID"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "报文"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "帧数"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "速率(帧/秒)"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "最小周期(ms)"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "平均周期(ms)"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "最大周期(ms)"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "长度"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "数据"),
    QT_TRANSLATE_NOOP("IdStatisticsModel", "最后时间"),
};
// The periods are wide enough for their English headers ("Min period (ms)").
constexpr int kWidths[IdStatisticsModel::kColumnCount] = { 50, 65, 65, 80, 150, 90, 90, 112, 112, 112, 50, 200, 115 };

// Microseconds to milliseconds with three decimals, so no microsecond is lost: 1500 becomes
// "1.500".
QString Milliseconds(int64_t us)
{
    return QString::number(double(us) / 1000.0, 'f', 3);
}

// Two lower-case digits per byte with single spaces between: 0x0a, 0xff gives "0a ff". A length of
// 0 gives an empty string.
QString HexBytes(const uint8_t* data, int length)
{
    QString text;
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace

IdStatisticsModel::IdStatisticsModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , m_connection(connection)
{
    // The timer is only configured here; rows appear once Refresh is called, directly or through
    // SetRefreshing.
    InterfaceLanguage::FollowLanguage(this);
    m_timer.setInterval(kDefaultRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &IdStatisticsModel::Refresh);
}

int IdStatisticsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int IdStatisticsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant IdStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tr(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case kRate:
            return tr("最近一秒内每秒的帧数");
        case kMinPeriod:
        case kMeanPeriod:
        case kMaxPeriod:
            return tr("同一方向、同一帧ID相邻两帧的时间间隔");
        case kData:
            return tr("最后一帧的数据；与上一帧相比变化的字节高亮约一秒");
        case kLastTime:
            return tr("最后一帧自链路启动起的秒数");
        default:
            return {};
        }
    }
    return {};
}

int IdStatisticsModel::ColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

// Returns the text for a row as the statistics stand now, or an empty string for a row out of
// range. The row is a position on screen and has to go through m_rows to reach its entry.
QString IdStatisticsModel::CellText(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    const IdStatistics& stats = m_connection.Statistics();
    // This row covers many identifiers, so only its label, count, rate and last time have a
    // meaning; the other cells stay blank.
    if (m_rows[size_t(row)] == kOthers) {
        const IdStatistics::Others& o = stats.OtherIdentifiers();
        switch (column) {
        case kIdentifier:
            return tr("其他");
        case kCount:
            return QString::number(o.count);
        case kRate:
            return QString::number(double(o.rate), 'f', 1);
        case kLastTime:
            return SecondsText(o.lastUs);
        default:
            return QString();
        }
    }
    const IdStatistics::Entry& e = stats.At(m_rows[size_t(row)]);
    switch (column) {
    case kDirection:
        return e.IsSend() ? tr("发送") : tr("接收");
    case kFrameType:
        return e.IsExtended() ? tr("扩展帧") : tr("标准帧");
    case kFrameFormat:
        return e.IsRemote() ? tr("远程帧") : tr("数据帧");
    case kIdentifier:
        // Padded to eight hexadecimal digits for standard and extended frames alike: 0x123 shows
        // as "00000123".
        return QStringLiteral("%1").arg(e.Identifier(), 8, 16, QLatin1Char('0'));
    case kMessage:
        return MessageText(m_rows[size_t(row)]);
    case kCount:
        return QString::number(e.count);
    case kRate:
        return QString::number(double(e.rate), 'f', 1);
    case kMinPeriod:
        // Blank rather than zero while the entry has no period to show.
        return e.HasPeriod() ? Milliseconds(e.minPeriodUs) : QString();
    case kMeanPeriod:
        return e.HasPeriod() ? Milliseconds(e.MeanPeriodUs()) : QString();
    case kMaxPeriod:
        return e.HasPeriod() ? Milliseconds(e.maxPeriodUs) : QString();
    case kLength:
        return QString::number(e.length);
    case kData:
        return e.IsRemote() ? QString() : HexBytes(e.data, e.length);
    case kLastTime:
        return SecondsText(e.lastUs);
    default:
        return QString();
    }
}

QVariant IdStatisticsModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes and rows or columns out of range, which the direct m_rows
    // accesses below rely on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            index.column() == kMessage ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter));
    // The row of others has no entry to look up, so it must be excluded before At. The answer
    // depends on the current time as well as on the data, which is why Refresh keeps announcing
    // this role for a while after the last change.
    if (role == ChangedBytesRole && index.column() == kData && m_rows[size_t(index.row())] != kOthers) {
        const IdStatistics::Entry& e = m_connection.Statistics().At(m_rows[size_t(index.row())]);
        return uint(IdStatistics::ChangedBytes(e, m_connection.Clock().NowUs()));
    }
    return {};
}

// Looks the name up in the databases at every call; empty when there are no databases or none has
// a matching message. The extended flag is part of the lookup, so the same number as a standard
// and an extended identifier can give different names.
QString IdStatisticsModel::MessageText(int entry) const
{
    const auto& databases = m_connection.Signals().Databases();
    if (!databases)
        return QString();
    const IdStatistics::Entry& e = m_connection.Statistics().At(entry);
    const DatabaseMatch match = databases->Find(e.Identifier(), e.IsExtended());
    return match ? QString::fromStdString(MessageNameText(*match.message, e.Identifier())) : QString();
}

// For when the names change though the statistics do not. Refresh sorts only on new statistics, so
// a table ordered by message is sorted again here.
void IdStatisticsModel::MessageNamesChanged()
{
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, kMessage), index(int(m_rows.size()) - 1, kMessage), { Qt::DisplayRole });
    if (m_sortColumn == kMessage)
        SortRows();
}

// Starting refreshes first, so the view catches up at once instead of after one interval. Asking
// for the state already in force does nothing.
void IdStatisticsModel::SetRefreshing(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on) {
        Refresh();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

// The steps depend on their order: drop rows that no longer exist, add new ones, sort, then
// announce changed cells. Sorting looks up every entry in m_rows and sizes its tables by
// m_shownEntries, so both must be up to date by then.
void IdStatisticsModel::Refresh()
{
    const IdStatistics& stats = m_connection.Statistics();
    const int entries = stats.Size();
    const bool others = stats.OtherIdentifiers().count > 0;
    // Entries and the row of others only go away through a clear, so fewer of either means
    // starting from an empty table; whatever has arrived since is added below as new rows.
    if (entries < m_shownEntries || (m_othersShown && !others)) {
        // The statistics were cleared: everything shown before is gone.
        beginResetModel();
        m_rows.clear();
        m_shownEntries = 0;
        m_othersShown = false;
        endResetModel();
    }
    // With 3 entries shown and 5 now present, 2 rows are added, or 3 if the row of others appears
    // too. New rows always start at row 3: either the end of the table, or the place of the
    // existing row of others, which moves down.
    const int added = entries - m_shownEntries + ((others && !m_othersShown) ? 1 : 0);
    if (added > 0) {
        // New rows come before the row of others, which stays last.
        const int first = m_shownEntries;
        beginInsertRows({}, first, first + added - 1);
        std::vector<int> fresh;
        for (int i = m_shownEntries; i < entries; ++i)
            fresh.push_back(i);
        if (others && !m_othersShown)
            fresh.push_back(kOthers);
        if (m_othersShown)
            m_rows.insert(m_rows.end() - 1, fresh.begin(), fresh.end());
        else
            m_rows.insert(m_rows.end(), fresh.begin(), fresh.end());
        m_shownEntries = entries;
        m_othersShown = others;
        endInsertRows();
    }
    // Compared for inequality only. An idle link thus costs no sorting, and no repainting once the
    // highlights have ended.
    const bool changed = stats.Changes() != m_seenChanges;
    m_seenChanges = stats.Changes();
    if (changed && m_sortColumn >= 0)
        SortRows();
    // Highlights of changed bytes end about a second after the change, without new frames: the
    // rows are repainted until then.
    const int64_t now = m_connection.Clock().NowUs();
    if (changed)
        m_lastChangeUs = now;
    // Negative when the clock reads earlier than at the last change; this counts as no longer
    // fading.
    const int64_t sinceChange = now - m_lastChangeUs;
    const bool fading = sinceChange >= 0 && sinceChange <= kHighlightEndUs;
    if ((changed || fading) && !m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumnCount - 1),
            { Qt::DisplayRole, ChangedBytesRole });
}

// A column out of range turns sorting off: SortRows then returns at once and the rows stay in the
// order they have.
void IdStatisticsModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < kColumnCount ? column : -1;
    m_sortOrder = order;
    SortRows();
}

// Takes entry indexes, not rows, and must not be given kOthers, which has no entry; SortRows
// leaves that row out.
bool IdStatisticsModel::Less(int a, int b) const
{
    // The row of others stays last whatever the order.
    const IdStatistics& stats = m_connection.Statistics();
    const IdStatistics::Entry& x = stats.At(a);
    const IdStatistics::Entry& y = stats.At(b);
    auto period
        = [](const IdStatistics::Entry& e, int64_t value) { return e.HasPeriod() ? value : INT64_MIN; };
    switch (m_sortColumn) {
    case kDirection:
        return x.IsSend() < y.IsSend();
    case kFrameType:
        return x.IsExtended() < y.IsExtended();
    case kFrameFormat:
        return x.IsRemote() < y.IsRemote();
    case kIdentifier:
        return x.Identifier() < y.Identifier();
    case kMessage:
        return MessageText(a) < MessageText(b);
    case kCount:
        return x.count < y.count;
    case kRate:
        return x.rate < y.rate;
    case kMinPeriod:
        return period(x, x.minPeriodUs) < period(y, y.minPeriodUs);
    case kMeanPeriod:
        return period(x, x.MeanPeriodUs()) < period(y, y.MeanPeriodUs());
    case kMaxPeriod:
        return period(x, x.maxPeriodUs) < period(y, y.maxPeriodUs);
    case kLength:
        return x.length < y.length;
    case kData:
        // Compares byte by byte, a shorter run sorting before a longer one that begins with it: 01
        // 02 comes before 01 02 00.
        return std::lexicographical_compare(x.data, x.data + x.length, y.data, y.data + y.length);
    case kLastTime:
        return x.lastUs < y.lastUs;
    default:
        return a < b;
    }
}

// Sorts a copy of the entry indexes, and only if the order differs does it announce a layout
// change and move the persistent indexes, by which views hold selections and the current cell,
// along with their entries.
void IdStatisticsModel::SortRows()
{
    if (m_sortColumn < 0 || m_rows.size() < 2)
        return;
    const size_t sortable = m_rows.size() - (m_othersShown ? 1 : 0);
    std::vector<int> sorted(m_rows.begin(), m_rows.begin() + ptrdiff_t(sortable));
    // Ties keep the order of appearance, so equal rows do not swap places at every tick.
    std::sort(sorted.begin(), sorted.end(), [this](int a, int b) {
        // Descending order swaps the arguments rather than reversing the result, so ties are still
        // settled by the lower entry: 3 comes before 5 in both directions when their values are
        // equal.
        const bool less = m_sortOrder == Qt::AscendingOrder ? Less(a, b) : Less(b, a);
        if (less)
            return true;
        const bool greater = m_sortOrder == Qt::AscendingOrder ? Less(b, a) : Less(a, b);
        return !greater && a < b;
    });
    // Leaves views undisturbed on the many ticks where the order holds.
    if (std::equal(sorted.begin(), sorted.end(), m_rows.begin()))
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Fetched after the signal, since receivers may create persistent indexes in answer to it.
    // Their entries have to be noted before m_rows is overwritten, as the old rows mean nothing
    // afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entryOfBefore;
    entryOfBefore.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        entryOfBefore.push_back(m_rows[size_t(i.row())]);
    std::copy(sorted.begin(), sorted.end(), m_rows.begin());
    // The inverse of m_rows. If rows holding entries 0, 1, 2 become 2, 0, 1, this is 1, 2, 0, and
    // an index that was on row 0 moves to row 1 with entry 0.
    std::vector<int> rowOfEntry(size_t(m_shownEntries), -1);
    for (size_t r = 0; r < sortable; ++r)
        rowOfEntry[size_t(m_rows[r])] = int(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int entry = entryOfBefore[size_t(k)];
        // kOthers is not in the inverse table; its row is the last one before and after sorting.
        const int row = entry == kOthers ? int(m_rows.size()) - 1 : rowOfEntry[size_t(entry)];
        after.push_back(index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
