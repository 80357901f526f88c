/*
 * Holds the send list and presents it to a table view, turning cell edits into changes of the
 * rows' stored text and flags. Cells keep what was typed and are checked anew whenever a colour or
 * tooltip is asked for. Edits that change something emit listEdited, while SetList, SetDatabases
 * and the runner's signals only refresh the view. Sent counts are matched to rows by position, so
 * each change in the number of rows is followed by ResizeCounts.
 */
#include "channel/SendListModel.h"

#include <QColor>

#include "sendlist/MessageRow.h"
#include "sendlist/SendListRunner.h"
#include "trace/FrameFilter.h"

namespace {
const QColor kBadCell(255, 200, 200);
const QColor kRunningRow(255, 236, 160);
const QColor kMissingMessage(255, 225, 190); // a row by value sending its last data
} // namespace

SendListModel::SendListModel(SendListRunner& runner, QObject* parent) : QAbstractTableModel(parent), m_runner(runner)
{
    connect(&m_runner, &SendListRunner::progress, this, &SendListModel::OnProgress);
    connect(&m_runner, &SendListRunner::runningRowChanged, this, &SendListModel::OnRunningRow);
}

QString SendListModel::FrameTypeText(bool extended)
{
    return extended ? tr("扩展帧") : tr("标准帧");
}

QString SendListModel::FrameFormatText(bool remote)
{
    return remote ? tr("远程帧") : tr("数据帧");
}

QString SendListModel::SentFrameText(const CanFrame& frame)
{
    // Eight hexadecimal digits with leading zeros: identifier 0x1AB becomes 000001AB. QString::arg
    // writes the letters in lower case, hence toUpper().
    const QString id = QStringLiteral("%1").arg(IdentifierOf(frame), 8, 16, QLatin1Char('0')).toUpper();
    if (frame.bRemote)
        return tr("→ ID %1 · %2 · %3 · 长度 %4")
            .arg(id, FrameTypeText(frame.bExtended), FrameFormatText(true))
            .arg(frame.nLen);
    QStringList bytes;
    for (int i = 0; i < frame.nLen; ++i)
        bytes << QStringLiteral("%1").arg(frame.byData[i], 2, 16, QLatin1Char('0')).toUpper();
    return tr("→ ID %1 · %2 · %3 · 长度 %4：%5")
        .arg(id, FrameTypeText(frame.bExtended), FrameFormatText(false))
        .arg(frame.nLen)
        .arg(bytes.join(QLatin1Char(' ')));
}

// Replaces the whole list inside a model reset, which also drops the view's selection. It emits no
// listEdited, so a caller acting for the user has to report the change itself, as
// SendListPanel::ImportCsv does.
void SendListModel::SetList(const SendList& list)
{
    beginResetModel();
    m_list = list;
    for (SendListRow& r : m_list.rows) {
        if (r.ByValue())
            RefreshMessageRow(r, m_databases.get());
    }
    m_runner.ResizeCounts(m_list.rows.size());
    m_runner.ResetCounts();
    endResetModel();
}

void SendListModel::SetSequence(bool on)
{
    // Setting what is already there is no edit, so filling a control from the list emits nothing.
    if (m_list.sequence == on)
        return;
    m_list.sequence = on;
    Q_EMIT listEdited();
}

void SendListModel::SetLoops(int loops)
{
    if (m_list.loops == loops)
        return;
    m_list.loops = loops;
    Q_EMIT listEdited();
}

int SendListModel::AddRow(const SendListRow& row, int at)
{
    const int n = int(m_list.rows.size());
    // Out of range means append: with 3 rows, -1 and 4 both become 3. The caller gets back the
    // index used.
    if (at < 0 || at > n)
        at = n;
    // The vector may change only between the begin and end calls, from which views and persistent
    // indexes adjust themselves.
    beginInsertRows(QModelIndex(), at, at);
    m_list.rows.insert(m_list.rows.begin() + at, row);
    endInsertRows();
    m_runner.ResizeCounts(m_list.rows.size());
    Q_EMIT listEdited();
    return at;
}

void SendListModel::RemoveRow(int row)
{
    if (row < 0 || row >= int(m_list.rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_list.rows.erase(m_list.rows.begin() + row);
    endRemoveRows();
    m_runner.ResizeCounts(m_list.rows.size());
    Q_EMIT listEdited();
}

bool SendListModel::MoveRow(int row, int delta)
{
    const int to = row + delta;
    const int n = int(m_list.rows.size());
    // A row of -1, meaning no current row, ends here too, so SendListPanel::OnMove need not test
    // for it.
    if (row < 0 || row >= n || to < 0 || to >= n || delta == 0)
        return false;
    // Qt's destination is the row the moved one goes before.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), delta > 0 ? to + 1 : to);
    // Swapping equals the announced move only for neighbours, so delta has to be -1 or +1. Moving
    // row 1 down swaps rows 1 and 2, with 3 announced as the destination.
    std::swap(m_list.rows[size_t(row)], m_list.rows[size_t(to)]);
    endMoveRows();
    Q_EMIT listEdited();
    return true;
}

void SendListModel::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    m_databases = std::move(databases);
    // The last data follows the values; a row whose message is missing keeps what it had.
    for (SendListRow& r : m_list.rows) {
        if (r.ByValue())
            RefreshMessageRow(r, m_databases.get());
    }
    // The whole table is refreshed since a row's check may now turn out differently; listEdited
    // stays silent because no cell was edited.
    if (!m_list.rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_list.rows.size()) - 1, kColumnCount - 1));
}

void SendListModel::ReplaceRow(int row, const SendListRow& with)
{
    // An unchanged row, such as one from a dialog accepted without an edit, does not count as a
    // modification.
    if (row < 0 || row >= int(m_list.rows.size()) || m_list.rows[size_t(row)] == with)
        return;
    m_list.rows[size_t(row)] = with;
    Q_EMIT dataChanged(index(row, 0), index(row, kColumnCount - 1));
    Q_EMIT listEdited();
}

int SendListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_list.rows.size());
}

int SendListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SendListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_list.rows.size()))
        return {};
    const SendListRow& r = m_list.rows[size_t(index.row())];
    const int column = index.column();
    if (role == Qt::CheckStateRole)
        return column == kEnabled ? QVariant(r.enabled ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        // The row is checked afresh on each request and nothing is cached, so colour and tooltip
        // follow an edit or a change of databases at once.
        const SendListRowCheck check = CheckSendListRow(r, m_databases.get());
        QString reason;
        if (column == kId)
            reason = check.id;
        else if (column == kData)
            reason = check.data;
        else if (column == kLength)
            reason = check.length;
        else if (column == kPeriod)
            reason = check.period;
        else if (column == kCount)
            reason = check.count;
        if (role == Qt::ToolTipRole) {
            if (column == kName && r.ByValue())
                return check.note.isEmpty() ? tr("报文“%1”，按信号值发送（“按信号编辑…”）").arg(r.message) : check.note;
            if (!reason.isEmpty())
                return reason;
            if (column == kData && r.remote)
                return tr("远程帧没有数据，只有长度");
            // The frame cells of a good row tell what it sends.
            if (check.Ok() && (column == kId || column == kLength || column == kData))
                return SentFrameText(check.frame);
            return {};
        }
        // A bad cell comes before a noted message, and both before the running row. A running row
        // by value that has a note shows its name cell in kMissingMessage and its good cells in
        // kRunningRow.
        if (!reason.isEmpty())
            return kBadCell;
        if (column == kName && !check.note.isEmpty())
            return kMissingMessage;
        if (index.row() == m_runningRow)
            return kRunningRow;
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return column == kName || column == kData ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool edit = role == Qt::EditRole;
    switch (column) {
    case kName:
        // The message's name only stands in for display. An editor gets the real, empty name, so
        // closing it does not store the message's name as the row's own.
        return r.ByValue() && r.name.isEmpty() && !edit ? r.message : r.name;
    case kFrameType:
        return edit ? QVariant(r.extended ? 1 : 0) : QVariant(FrameTypeText(r.extended));
    case kFrameFormat:
        return edit ? QVariant(r.remote ? 1 : 0) : QVariant(FrameFormatText(r.remote));
    case kId:
        return r.idText;
    case kLength: {
        if (r.remote)
            return r.length;
        // The length of a data row is derived: "01 02 03" gives 3, and text that does not parse
        // leaves the cell empty.
        const DataBytesResult bytes = ParseDataBytes(r.dataText);
        return bytes.Ok() ? QVariant(int(bytes.bytes.size())) : QVariant();
    }
    case kData:
        return r.remote ? QVariant() : QVariant(r.dataText);
    case kPeriod:
        return r.periodText;
    case kCount:
        return r.countText;
    case kSent:
        return edit ? QVariant() : QVariant(qulonglong(m_runner.SentOf(size_t(index.row()))));
    default:
        return {};
    }
}

bool SendListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= int(m_list.rows.size()))
        return false;
    SendListRow& r = m_list.rows[size_t(index.row())];
    // Kept for the comparison below: an edit that ends with the same value returns true but emits
    // nothing, so the list does not count as modified.
    const SendListRow before = r;
    bool ok = true;
    if (role == Qt::CheckStateRole && index.column() == kEnabled) {
        r.enabled = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable)) {
        // Editability was asked of flags(), so what the view may not edit, such as the data of a
        // remote row, cannot be set by a direct call either.
        switch (index.column()) {
        case kName:
            r.name = value.toString();
            break;
        case kFrameType:
            r.extended = value.toInt() != 0;
            break;
        case kFrameFormat:
            r.remote = value.toInt() != 0;
            break;
        case kId:
            r.idText = value.toString();
            break;
        case kLength: {
            const int v = value.toInt(&ok);
            ok = ok && v >= 0 && v <= SendListRow::kLengthMax;
            if (ok)
                r.length = v;
            break;
        }
        case kData:
            r.dataText = value.toString();
            break;
        case kPeriod:
            r.periodText = value.toString();
            break;
        case kCount:
            r.countText = value.toString();
            break;
        default:
            ok = false;
        }
    } else {
        ok = false;
    }
    if (!ok || r == before)
        return ok;
    // The whole row is refreshed because one cell can change others: turning a row remote empties
    // its data cell and shows the stored length.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(kColumnCount - 1));
    Q_EMIT listEdited();
    return true;
}

Qt::ItemFlags SendListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    // A remote frame has a length and no data; a data frame's length is that of its data.
    const bool remote = index.row() < int(m_list.rows.size()) && m_list.rows[size_t(index.row())].remote;
    // A row by value takes identifier, type and data from its message.
    const bool byValue = index.row() < int(m_list.rows.size()) && m_list.rows[size_t(index.row())].ByValue();
    // Enabled is a check box and never opens an editor. Besides it, a plain data row has only
    // length and sent read-only, a remote one data and sent; a row by value also locks frame type,
    // frame format, identifier and data.
    if (column == kEnabled)
        f |= Qt::ItemIsUserCheckable;
    else if (byValue && (column == kFrameType || column == kFrameFormat || column == kId || column == kData))
        return f;
    else if (column != kSent && !(column == kData && remote) && !(column == kLength && !remote))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SendListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case kEnabled: return tr("启用");
        case kName: return tr("名称");
        case kFrameType: return tr("帧类型");
        case kFrameFormat: return tr("帧格式");
        case kId: return tr("帧ID");
        case kLength: return tr("长度");
        case kData: return tr("数据");
        case kPeriod: return tr("周期(ms)");
        case kCount: return tr("次数");
        case kSent: return tr("已发送");
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (section == kId)
            return tr("十六进制数，如 123；标准帧最大 7FF，扩展帧最大 1FFFFFFF");
        if (section == kData)
            return tr("0 到 8 个字节，十六进制，如 01 02 03；空：长度为 0 的帧");
        if (section == kLength)
            return tr("远程帧的长度（0 到 8）；数据帧的长度即其数据的字节数");
        if (section == kPeriod)
            return tr("整数毫秒；0（次数也为 0 时）：只手动发送（双击或空格）");
        if (section == kCount)
            return tr("每次启动发送的次数，0：不限");
    }
    return {};
}

void SendListModel::OnProgress()
{
    // Only the text of the sent column is announced, so progress does not make the view ask for
    // every colour again. An empty list has no last row to index.
    if (!m_list.rows.empty())
        Q_EMIT dataChanged(index(0, kSent), index(int(m_list.rows.size()) - 1, kSent), {Qt::DisplayRole});
}

void SendListModel::OnRunningRow(int row)
{
    const int old = m_runningRow;
    m_runningRow = row;
    // Both rows are refreshed, the old one to lose its colour and the new one to gain it. -1
    // stands for no running row and is skipped, as is an old index beyond a list that has since
    // shrunk.
    for (int r : {old, row}) {
        if (r >= 0 && r < int(m_list.rows.size()))
            Q_EMIT dataChanged(index(r, 0), index(r, kColumnCount - 1), {Qt::BackgroundRole});
    }
}
