/*
 * Holds one table row per connection, keyed by an owner pointer that is compared but never
 * dereferenced, and batches the repainting of changed cells. Update stores new values at once and
 * marks their columns dirty; the first mark of a batch emits changesPending, and a later Flush
 * turns the marks into dataChanged. Added and removed rows and new tooltips are announced
 * immediately. m_pendingFirst and m_pendingLast bound the dirty rows, with 1 and 0 meaning none,
 * so code that removes or marks rows must keep them in step.
 */
#include "panes/StatusTableModel.h"

#include <QCoreApplication>
#include <algorithm>

#include "app/InterfaceLanguage.h"

namespace {
// Looks the text up on each call, so a header shows the language in force when it is asked for.
QString Headline(int column)
{
    switch (column) {
    case StatusTableModel::kNumber: return StatusTableModel::tr("序号");
    case StatusTableModel::kName: return StatusTableModel::tr("连接名称");
    case StatusTableModel::kLocalPort: return StatusTableModel::tr("本地端口");
    case StatusTableModel::kRemoteIp: return StatusTableModel::tr("远端IP");
    case StatusTableModel::kRemotePort: return StatusTableModel::tr("远端端口");
    case StatusTableModel::kRecvCount: return StatusTableModel::tr("接收帧数");
    case StatusTableModel::kSendCount: return StatusTableModel::tr("发送帧数");
    case StatusTableModel::kRecvRate: return StatusTableModel::tr("接收速率(帧/秒)");
    case StatusTableModel::kBusLoad: return StatusTableModel::tr("总线负载");
    case StatusTableModel::kTest: return StatusTableModel::tr("最近测试");
    case StatusTableModel::kState: return StatusTableModel::tr("连接状态");
    default: return {};
    }
}

// Column sets are bit masks, column 3 being 8; kColumnCount must stay below the bit width of
// unsigned.
constexpr unsigned Bit(int column) { return 1u << column; }
constexpr unsigned kAllColumns = (1u << StatusTableModel::kColumnCount) - 1;
} // namespace

StatusTableModel::StatusTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    InterfaceLanguage::FollowLanguage(this);
}

int StatusTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatusTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant StatusTableModel::data(const QModelIndex& index, int role) const
{
    // Refuses invalid, out-of-range and foreign indexes, which is why the row lookups below need
    // no bounds check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Translating only for display keeps the stored state independent of the language, so Update
    // can compare it with the next report.
    if (role == Qt::DisplayRole && index.column() == kState)  // stored as the connection reports it
        return QCoreApplication::translate("CConnection", CellText(index.row(), kState).toUtf8().constData());
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole) {
        const QString& tip = m_rows[static_cast<size_t>(index.row())].toolTip;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    // Black text goes with a coloured background only, to stay readable under a dark palette;
    // without a load colour both roles fall back to the view's own.
    if (index.column() == kBusLoad && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        const QColor color = BusLoadColor(m_rows[static_cast<size_t>(index.row())].busLoadPermille);
        if (!color.isValid())
            return {};
        return role == Qt::BackgroundRole ? QVariant(color) : QVariant(QColor(Qt::black));
    }
    return {};
}

// Announces the tooltip role directly instead of marking the row dirty, since Flush reports the
// display role. Returns false if the owner has no row.
bool StatusTableModel::SetToolTip(const void* owner, const QString& text)
{
    const int row = RowOf(owner);
    if (row < 0)
        return false;
    m_rows[static_cast<size_t>(row)].toolTip = text;
    Q_EMIT dataChanged(index(row, 0), index(row, kColumnCount - 1), {Qt::ToolTipRole});
    return true;
}

bool StatusTableModel::SetTestSummary(const void* owner, const LinkTestSummary& summary)
{
    const int row = RowOf(owner);
    if (row < 0)
        return false;
    Row& r = m_rows[static_cast<size_t>(row)];
    // The result tells whether the row exists, not whether it changed; an equal summary causes no
    // repaint.
    if (r.testSummary == summary)
        return true;
    r.testSummary = summary;
    MarkDirty(row, Bit(kTest));
    return true;
}

// The higher limit is tested first, because a value above it also exceeds the lower one. A load
// exactly on a limit stays in the lower band, and an invalid colour means no highlight.
QColor StatusTableModel::BusLoadColor(int32_t permille)
{
    if (permille > kBusLoadAlarmPermille)
        return QColor(240, 90, 80);  // red
    if (permille > kBusLoadWarnPermille)
        return QColor(255, 192, 0);  // amber
    return QColor();
}

QVariant StatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them from 1, independently of the
    // number column.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Headline(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role == Qt::ToolTipRole && section == kBusLoad)
        return tr("最近一秒内收发的帧占窗口所选CAN波特率的百分比（按最坏情况位填充计算）；"
                              "超过70%显示为琥珀色，超过90%显示为红色");
    if (role == Qt::ToolTipRole && section == kRecvRate)
        return tr("最近一秒内每秒接收的帧数");
    return {};
}

// Gives the stored text, with the state untranslated; a row or column out of range gives an empty
// string.
QString StatusTableModel::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    const Row& r = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case kNumber: return QString::number(r.number);
    case kName: return QString::fromStdString(r.name);
    case kLocalPort: return QString::number(r.localPort);
    case kRemoteIp: return QString::fromStdString(r.remoteIp);
    case kRemotePort: return QString::number(r.remotePort);
    case kRecvCount: return QString::number(r.recvCount);
    case kSendCount: return QString::number(r.sendCount);
    case kRecvRate: return QString::number(r.recvRate);
    // Permille to percent with one decimal in integer arithmetic: 705 gives 70 and 5, shown as
    // "70.5 %".
    case kBusLoad: return QStringLiteral("%1.%2 %").arg(r.busLoadPermille / 10).arg(r.busLoadPermille % 10);
    case kTest: return r.testSummary.Text();
    case kState: return QString::fromStdString(r.state);
    default: return {};
    }
}

const void* StatusTableModel::OwnerAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[static_cast<size_t>(row)].owner;
}

// Tries the row of the latest Update first, then scans. The remembered index is checked against
// both size and owner, so a stale one costs only the scan.
int StatusTableModel::RowOf(const void* owner) const
{
    if (m_lastHit >= 0 && m_lastHit < static_cast<int>(m_rows.size())
        && m_rows[static_cast<size_t>(m_lastHit)].owner == owner)
        return m_lastHit;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].owner == owner)
            return static_cast<int>(i);
    }
    return -1;
}

// The first report of an owner adds a row; later ones overwrite just the values that differ.
// Returns the mask of changed columns, all of them for a new row and 0 for an identical report.
unsigned StatusTableModel::Update(const ConnectionStatus& status)
{
    const int found = RowOf(status.pOwner);
    if (found < 0) {
        // The number is the row count at the moment of adding, so a row added after a removal
        // may repeat the number of the row above it.
        const int n = static_cast<int>(m_rows.size());
        // Views must be told before the vector grows. The insertion makes them read the whole row,
        // so it needs no dirty marks.
        beginInsertRows({}, n, n);
        Row row;
        row.owner = status.pOwner;
        row.number = n;
        row.name = status.strName;
        row.localPort = status.nLocalPort;
        row.remoteIp = status.strRemoteIp;
        row.remotePort = status.nRemotePort;
        row.recvCount = status.nRecvCount;
        row.sendCount = status.nSendCount;
        row.recvRate = status.nRecvRate;
        row.busLoadPermille = status.nBusLoadPermille;
        row.state = status.strState;
        m_rows.push_back(std::move(row));
        endInsertRows();
        m_lastHit = n;
        return kAllColumns;
    }
    m_lastHit = found;
    Row& r = m_rows[static_cast<size_t>(found)];
    // Values stand for their texts one to one, so comparing values compares the cells' texts
    // without formatting them on every report.
    unsigned changed = 0;
    if (r.name != status.strName) {
        r.name = status.strName;
        changed |= Bit(kName);
    }
    if (r.localPort != status.nLocalPort) {
        r.localPort = status.nLocalPort;
        changed |= Bit(kLocalPort);
    }
    if (r.remoteIp != status.strRemoteIp) {
        r.remoteIp = status.strRemoteIp;
        changed |= Bit(kRemoteIp);
    }
    if (r.remotePort != status.nRemotePort) {
        r.remotePort = status.nRemotePort;
        changed |= Bit(kRemotePort);
    }
    if (r.recvCount != status.nRecvCount) {
        r.recvCount = status.nRecvCount;
        changed |= Bit(kRecvCount);
    }
    if (r.sendCount != status.nSendCount) {
        r.sendCount = status.nSendCount;
        changed |= Bit(kSendCount);
    }
    if (r.recvRate != status.nRecvRate) {
        r.recvRate = status.nRecvRate;
        changed |= Bit(kRecvRate);
    }
    if (r.busLoadPermille != status.nBusLoadPermille) {
        r.busLoadPermille = status.nBusLoadPermille;
        changed |= Bit(kBusLoad);
    }
    if (r.state != status.strState) {
        r.state = status.strState;
        changed |= Bit(kState);
    }
    // An identical report must not start a batch, as MarkDirty would emit changesPending with
    // nothing to repaint.
    if (changed)
        MarkDirty(found, changed);
    return changed;
}

bool StatusTableModel::RemoveRow(const void* owner)
{
    const int row = RowOf(owner);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // Rows below the removed one have moved up, so the remembered index is dropped.
    m_lastHit = -1;
    // Dirty marks travel with their rows; only the bounds of the pending range move.
    if (HasPendingChanges()) {
        // With rows 2 to 5 pending, removing row 3 leaves 2 to 4, and removing row 0 leaves 1 to
        // 4. Removing the sole pending row 3 leaves 3 to 2, an empty range.
        if (m_pendingFirst > row)
            --m_pendingFirst;
        if (m_pendingLast >= row)
            --m_pendingLast;
    }
    return true;
}

void StatusTableModel::RemoveAll()
{
    // Without rows the removal range would be 0 to -1, which Qt does not accept.
    if (m_rows.empty())
        return;
    beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
    m_lastHit = -1;
    // The dirty marks went with the rows, so the pending range returns to its empty form.
    m_pendingFirst = 1;
    m_pendingLast = 0;
}

// Zeroes the frame counts only; rate and load keep their last reported values. Rows already at
// zero are not marked.
void StatusTableModel::ResetCounters()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        unsigned changed = 0;
        if (r.recvCount != 0) {
            r.recvCount = 0;
            changed |= Bit(kRecvCount);
        }
        if (r.sendCount != 0) {
            r.sendCount = 0;
            changed |= Bit(kSendCount);
        }
        if (changed)
            MarkDirty(static_cast<int>(i), changed);
    }
}

void StatusTableModel::MarkDirty(int row, unsigned columns)
{
    const bool wasPending = HasPendingChanges();
    m_rows[static_cast<size_t>(row)].dirtyColumns |= columns;
    // The first mark sets the range instead of widening it: merging row 5 into the empty 1 to 0
    // would give 1 to 5. The signal comes once per batch and after the range is set, so a slot may
    // call Flush straight away.
    if (!wasPending) {
        m_pendingFirst = row;
        m_pendingLast = row;
        Q_EMIT changesPending();
        return;
    }
    m_pendingFirst = std::min(m_pendingFirst, row);
    m_pendingLast = std::max(m_pendingLast, row);
}

// Sends one dataChanged per dirty row and returns false if nothing was pending.
bool StatusTableModel::Flush()
{
    if (!HasPendingChanges())
        return false;
    const int first = m_pendingFirst;
    const int last = std::min(m_pendingLast, static_cast<int>(m_rows.size()) - 1);
    // Emptied before any signal goes out, so a row marked by a slot during the loop opens a new
    // batch with its own changesPending.
    m_pendingFirst = 1;
    m_pendingLast = 0;
    for (int i = first; i <= last; ++i) {
        Row& r = m_rows[static_cast<size_t>(i)];
        // The range may span clean rows: marks on 2 and 7 also cover 3 to 6.
        if (!r.dirtyColumns)
            continue;
        // Finds the lowest and highest dirty column; both searches end because at least one bit is
        // set. Bits 5 and 7 give columns 5 to 7, so a clean column between them is repainted too.
        int lo = 0;
        while (!(r.dirtyColumns & Bit(lo)))
            ++lo;
        int hi = kColumnCount - 1;
        while (!(r.dirtyColumns & Bit(hi)))
            --hi;
        // Cleared before the signal, so a mark made by a slot is not wiped afterwards.
        r.dirtyColumns = 0;
        Q_EMIT dataChanged(index(i, lo), index(i, hi), {Qt::DisplayRole});
    }
    return true;
}
