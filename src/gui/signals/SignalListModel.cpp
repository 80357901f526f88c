/*
 * Shows the connection's signal store as a table without copying its entries. The timer calls
 * Refresh(), which compares the store's change count and size with what the view was last told and
 * announces repaints and added rows; the cell contents are read from the store when the view asks
 * for them. m_rows is the number of rows announced and may lag behind the store between ticks, so
 * entries are reached through EntryAt(), which checks both. Reset() starts again from no rows when
 * the connection reports that its rows were reset.
 */
#include "signals/SignalListModel.h"

#include <QBrush>
#include <QColor>

#include "app/InterfaceLanguage.h"
#include "channel/CConnection.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalText.h"
#include "trace/TimeText.h"

namespace {

// Only marked for translation here; headerData() translates at each call, so a new language needs
// no rebuilt table. The order must follow Column, as must that of kWidths.
const char* const kTitles[SignalListModel::kColumnCount] = {
    QT_TRANSLATE_NOOP("SignalListModel", "报文"),
    QT_TRANSLATE_NOOP("SignalListModel", "信号"),
    QT_TRANSLATE_NOOP("SignalListModel", "值"),
    QT_TRANSLATE_NOOP("SignalListModel", "单位"),
    QT_TRANSLATE_NOOP("SignalListModel", "值描述"),
    QT_TRANSLATE_NOOP("SignalListModel", "最小值"),
    QT_TRANSLATE_NOOP("SignalListModel", "最大值"),
    QT_TRANSLATE_NOOP("SignalListModel", "次数"),
    QT_TRANSLATE_NOOP("SignalListModel", "最后时间"),
};
constexpr int kWidths[SignalListModel::kColumnCount] = { 160, 160, 100, 60, 140, 100, 100, 80, 115 };
const QColor kOutOfRange(0xC0, 0x00, 0x00);

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

SignalListModel::SignalListModel(const CConnection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , m_connection(connection)
{
    InterfaceLanguage::FollowLanguage(this);
    // Only the interval is set; the timer starts with SetRefreshing(true).
    m_timer.setInterval(kDefaultRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &SignalListModel::Refresh);
    // Clearing the list clears the signals too.
    connect(&connection, &CConnection::rowsReset, this, &SignalListModel::Reset);
}

// Gives the announced rows, not the store's size: a view must hear of new rows through
// beginInsertRows() before they are counted. Cells have no children, hence 0 for a valid parent.
int SignalListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SignalListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

int SignalListModel::ColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

QVariant SignalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tr(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case kValue:
            return tr("最后一帧中的物理值；超出数据库给出的范围时为红色");
        case kText:
            return tr("数据库为该值给出的文字");
        case kMinimum:
        case kMaximum:
            return tr("清空列表或载入数据库以来见到的物理值");
        case kCount:
            return tr("含有该信号的帧数");
        case kLastTime:
            return tr("最后一帧自链路启动起的秒数");
        default:
            return {};
        }
    }
    return {};
}

// Null for a row outside the announced ones or no longer in the store. The pointer leads into a
// vector that may move its elements as it grows, so use it at once and do not keep it.
const SignalEntry* SignalListModel::EntryAt(int row) const
{
    const std::vector<SignalEntry>& entries = m_connection.Signals().Entries();
    return row >= 0 && row < m_rows && size_t(row) < entries.size() ? &entries[size_t(row)] : nullptr;
}

QString SignalListModel::CellText(int row, int column) const
{
    const SignalEntry* e = EntryAt(row);
    if (!e)
        return QString();
    switch (column) {
    case kMessage:
        return Text(MessageNameText(*e->message, e->identifier));
    case kSignal:
        return Text(e->signal->name);
    case kValue:
        return Text(PhysicalValueText(*e->signal, e->physical));
    case kUnit:
        return Text(e->signal->unit);
    case kText:
        // A value for which the database has no text has a null pointer here and leaves the cell
        // empty.
        return e->text ? Text(*e->text) : QString();
    case kMinimum:
        return Text(PhysicalValueText(*e->signal, e->minimum));
    case kMaximum:
        return Text(PhysicalValueText(*e->signal, e->maximum));
    case kCount:
        return QString::number(e->count);
    case kLastTime:
        return SecondsText(e->timeUs);
    default:
        return QString();
    }
}

QVariant SignalListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SignalEntry* e = EntryAt(index.row());
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            index.column() == kMessage || index.column() == kSignal || index.column() == kText
                ? Qt::AlignLeft | Qt::AlignVCenter
                : Qt::AlignCenter));
    // An invalid QVariant means no check box at all, which is how the other columns, and the whole
    // table before SetPlots(), go without one.
    case Qt::CheckStateRole:
        if (index.column() == kSignal && m_plots)
            return m_plots->Contains(PlottedSignals::NameOf(*e)) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (index.column() == kValue && e->outOfRange)
            return QBrush(kOutOfRange);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == kValue && e->outOfRange)
            return tr("超出范围 [%1, %2]")
                .arg(Text(PhysicalValueText(*e->signal, e->signal->minimum)),
                    Text(PhysicalValueText(*e->signal, e->signal->maximum)));
        return {};
    case NameRole:
        return Text(e->message->name + '.' + e->signal->name);
    // Numbers go out as numbers, since as texts "10" would sort before "9". The 64-bit ones are
    // converted to the Qt types that QVariant takes directly.
    case SortRole:
        switch (index.column()) {
        case kValue:
            return e->physical;
        case kMinimum:
            return e->minimum;
        case kMaximum:
            return e->maximum;
        case kCount:
            return qulonglong(e->count);
        case kLastTime:
            return qlonglong(e->timeUs);
        default:
            return CellText(index.row(), index.column());
        }
    default:
        return {};
    }
}

Qt::ItemFlags SignalListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without this flag the view would draw the box but not let it be clicked; the condition
    // matches the one setData() accepts.
    if (m_plots && index.isValid() && index.column() == kSignal)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool SignalListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const SignalEntry* e = checkIndex(index, CheckIndexOption::IndexIsValid) ? EntryAt(index.row()) : nullptr;
    if (role != Qt::CheckStateRole || index.column() != kSignal || !m_plots || !e)
        return false;
    // A false result means that the choice was refused, so the signal lets the view say why the
    // box did not change. No dataChanged is emitted here; SetPlots() ties that to
    // PlottedSignals::changed.
    if (!m_plots->SetPlotted(PlottedSignals::NameOf(*e), value.value<Qt::CheckState>() == Qt::Checked)) {
        Q_EMIT plotLimitReached();
        return false;
    }
    return true;
}

// Keeps a plain pointer, so plots must outlive its use by this model.
void SignalListModel::SetPlots(PlottedSignals* plots)
{
    m_plots = plots;
    // Curves chosen elsewhere (a project opened, a database reloaded) show in the check boxes.
    connect(plots, &PlottedSignals::changed, this, [this] {
        // With no rows the last index would be invalid, row -1.
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, kSignal), index(m_rows - 1, kSignal), { Qt::CheckStateRole });
    });
}

// Asking for the state it is already in does nothing, so a running tick is not restarted.
void SignalListModel::SetRefreshing(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on) {
        // Catches up at once, so a view shown again does not display old rows until the first
        // tick.
        Refresh();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

// Drops to no rows, then lets Refresh() insert what the store holds now. The change count is taken
// over first, so an empty store makes Refresh() return at once, while a filled one still differs
// in size from 0.
void SignalListModel::Reset()
{
    beginResetModel();
    m_rows = 0;
    m_seenChanges = m_connection.Signals().ChangeCount();
    endResetModel();
    Refresh();
}

void SignalListModel::Refresh()
{
    const SignalStore& store = m_connection.Signals();
    // Both tests are needed: the count catches new values in known rows, the size catches rows not
    // yet announced, as after Reset().
    if (store.ChangeCount() == m_seenChanges && int(store.Entries().size()) == m_rows)
        return;
    m_seenChanges = store.ChangeCount();
    const int entries = int(store.Entries().size());
    if (entries < m_rows) {
        // Cleared behind the view's back: start again.
        beginResetModel();
        m_rows = entries;
        endResetModel();
        return;
    }
    // Repaints the rows known so far; the ones added below are read by the view as they are
    // inserted. With 3 rows known and 5 in the store, rows 0 to 2 are repainted and 3 to 4
    // inserted.
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, kColumnCount - 1));
    if (entries > m_rows) {
        beginInsertRows({}, m_rows, entries - 1);
        // Changed between begin and end, so that rowCount() agrees with what the view expects on
        // each side.
        m_rows = entries;
        endInsertRows();
    }
}
