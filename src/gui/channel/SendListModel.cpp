#include "channel/SendListModel.h"

#include <QColor>

#include "channel/SendPreview.h"
#include "sendlist/SendListRunner.h"

namespace {
const QColor kBadCell(255, 200, 200);
const QColor kRunningRow(255, 236, 160);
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

void SendListModel::SetList(const SendList& list)
{
    beginResetModel();
    m_list = list;
    m_runner.ResizeCounts(m_list.rows.size());
    m_runner.ResetCounts();
    endResetModel();
}

void SendListModel::SetSequence(bool on)
{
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
    if (at < 0 || at > n)
        at = n;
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
    if (row < 0 || row >= n || to < 0 || to >= n || delta == 0)
        return false;
    // Qt's destination is the row the moved one goes before.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), delta > 0 ? to + 1 : to);
    std::swap(m_list.rows[size_t(row)], m_list.rows[size_t(to)]);
    endMoveRows();
    Q_EMIT listEdited();
    return true;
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
        const SendListRowCheck check = CheckSendListRow(r);
        QString reason;
        if (column == kId)
            reason = check.id;
        else if (column == kData)
            reason = check.data;
        else if (column == kPeriod)
            reason = check.period;
        else if (column == kCount)
            reason = check.count;
        if (role == Qt::ToolTipRole) {
            if (!reason.isEmpty())
                return reason;
            // A good identifier or data cell tells what it will send, as the window's preview does.
            if (column == kId || column == kData)
                return PreviewSend(r.idText, r.dataText, true, r.extended, r.remote).Line();
            return {};
        }
        if (!reason.isEmpty())
            return kBadCell;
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
        return r.name;
    case kFrameType:
        return edit ? QVariant(r.extended ? 1 : 0) : QVariant(FrameTypeText(r.extended));
    case kFrameFormat:
        return edit ? QVariant(r.remote ? 1 : 0) : QVariant(FrameFormatText(r.remote));
    case kId:
        return r.idText;
    case kData:
        return r.dataText;
    case kPeriod:
        return r.periodMs;
    case kCount:
        return r.count;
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
    const SendListRow before = r;
    bool ok = true;
    if (role == Qt::CheckStateRole && index.column() == kEnabled) {
        r.enabled = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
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
        case kData:
            r.dataText = value.toString();
            break;
        case kPeriod: {
            const int v = value.toString().trimmed().toInt(&ok);
            ok = ok && v >= 0 && v <= SendListRow::kPeriodMax;
            if (ok)
                r.periodMs = v;
            break;
        }
        case kCount: {
            const int v = value.toString().trimmed().toInt(&ok);
            ok = ok && v >= 0;
            if (ok)
                r.count = v;
            break;
        }
        default:
            ok = false;
        }
    } else {
        ok = false;
    }
    if (!ok || r == before)
        return ok;
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(kColumnCount - 1));
    Q_EMIT listEdited();
    return true;
}

Qt::ItemFlags SendListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kEnabled)
        f |= Qt::ItemIsUserCheckable;
    else if (index.column() != kSent)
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
        case kData: return tr("数据");
        case kPeriod: return tr("周期(ms)");
        case kCount: return tr("次数");
        case kSent: return tr("已发送");
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (section == kPeriod)
            return tr("0：只手动发送（双击或空格）");
        if (section == kCount)
            return tr("每次启动发送的次数，0：不限");
    }
    return {};
}

void SendListModel::OnProgress()
{
    if (!m_list.rows.empty())
        Q_EMIT dataChanged(index(0, kSent), index(int(m_list.rows.size()) - 1, kSent), {Qt::DisplayRole});
}

void SendListModel::OnRunningRow(int row)
{
    const int old = m_runningRow;
    m_runningRow = row;
    for (int r : {old, row}) {
        if (r >= 0 && r < int(m_list.rows.size()))
            Q_EMIT dataChanged(index(r, 0), index(r, kColumnCount - 1), {Qt::BackgroundRole});
    }
}
