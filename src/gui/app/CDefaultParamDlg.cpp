/*
 * Edits one SaveData record through a form and stores it as the default. The constructor must
 * build the controls before it loads and shows the record, because ShowRecord and EnableByWorkMode
 * use them through their pointers. On OK, accept() lets TakeOverValues fill a copy, and only a
 * copy whose numbers all passed replaces m_SaveData and goes to StoreDefaultSaveData. The work
 * mode decides which address controls are enabled, but the disabled ones are read back too, so the
 * values of the unused side stay in the record.
 */
#include "app/CDefaultParamDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "app/MessageBox.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/IpAddressEdit.h"
#include "persist/DefaultParams.h"

namespace {
// Sets the object name "ctl" plus id, such as "ctl1057", by which findChild can locate the
// control. It returns the pointer with its own type, so creating, naming and assigning fit in one
// expression.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

// An integer typed into an edit, within [low, high]; blanks around it are allowed.
bool ParseInteger(const QString& text, qint64 low, qint64 high, qint64& value)
{
    // Parsing in 64 bits lets the range test see numbers beyond 32 bits instead of a wrapped
    // value. For a port, "70000" parses but exceeds 65535 and is refused; empty text and numbers
    // too long for 64 bits fail through ok. value is written only on success.
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    if (!ok || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
} // namespace

CDefaultParamDlg::CDefaultParamDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("默认参数设置"));
    setObjectName(QStringLiteral("dlg118"));
    BuildControls();

    // A missing or unreadable default file leaves the built-in defaults, and those are shown.
    LoadDefaultSaveData(m_SaveData);
    ShowRecord();
    // Needed even after ShowRecord: currentIndexChanged fires only when the index really changes,
    // so a stored mode equal to the combo's initial index 0 would leave the enabled states unset.
    EnableByWorkMode();
}

void CDefaultParamDlg::BuildControls()
{
    m_mode = Named(new QComboBox(this), 1057);
    m_mode->addItems({QStringLiteral("TcpServer"), QStringLiteral("TcpClient"), QStringLiteral("UDP")});
    m_localPort = Named(new QLineEdit(this), 1058);
    m_localInc = Named(new QCheckBox(tr("自增"), this), 1054);
    m_localStep = Named(new QLineEdit(this), 1060);
    m_remoteIp = Named(new IpAddressEdit(this), 1059);
    m_addrInc = Named(new QCheckBox(tr("自增"), this), 1055);
    m_remotePort = Named(new QLineEdit(this), 1024);
    m_remoteInc = Named(new QCheckBox(tr("自增"), this), 1056);
    m_remoteStep = Named(new QLineEdit(this), 1025);

    m_frameType = Named(new QComboBox(this), 1064);
    m_frameType->addItems({tr("标准帧"), tr("扩展帧")});
    m_frameId = Named(new CEditHexId(this), 1065);
    m_idAutoInc = Named(new QCheckBox(tr("帧ID自动增加"), this), 1061);
    m_frameFormat = Named(new QComboBox(this), 1027);
    m_frameFormat->addItems({tr("数据帧"), tr("远程帧")});
    m_period = Named(new QLineEdit(this), 1026);
    m_saveRecv = Named(new QCheckBox(tr("保存接收数据"), this), 1066);
    m_hexSend = Named(new QCheckBox(tr("十六进制发送"), this), 1062);
    m_data = Named(new CEditHex(this), 1063);
    m_data->SetLimit(1000);
    m_data->setMinimumHeight(80);

    m_ok = Named(new QPushButton(tr("确定"), this), 1);
    m_ok->setDefault(true);
    m_cancel = Named(new QPushButton(tr("取消"), this), 2);
    // A button in a dialog is auto-default unless told otherwise; without this, Cancel would
    // become the default button on getting the focus and Enter would no longer mean OK.
    m_cancel->setAutoDefault(false);

    auto* commu = new QGroupBox(tr("通讯参数"), this);
    auto* cg = new QGridLayout(commu);
    cg->addWidget(new QLabel(tr("工作模式："), commu), 0, 0);
    cg->addWidget(m_mode, 0, 1);
    cg->addWidget(new QLabel(tr("本地端口："), commu), 1, 0);
    cg->addWidget(m_localPort, 1, 1);
    cg->addWidget(m_localInc, 1, 2);
    cg->addWidget(m_localStep, 1, 3);
    cg->addWidget(new QLabel(tr("远端地址："), commu), 2, 0);
    cg->addWidget(m_remoteIp, 2, 1);
    cg->addWidget(m_addrInc, 2, 2);
    cg->addWidget(new QLabel(tr("远端端口："), commu), 3, 0);
    cg->addWidget(m_remotePort, 3, 1);
    cg->addWidget(m_remoteInc, 3, 2);
    cg->addWidget(m_remoteStep, 3, 3);

    auto* frame = new QGroupBox(tr("数据帧设置"), this);
    auto* fg = new QGridLayout(frame);
    fg->addWidget(new QLabel(tr("帧类型："), frame), 0, 0);
    fg->addWidget(m_frameType, 0, 1);
    fg->addWidget(new QLabel(tr("帧ID："), frame), 0, 2);
    fg->addWidget(m_frameId, 0, 3);
    fg->addWidget(m_idAutoInc, 0, 4);
    fg->addWidget(new QLabel(tr("帧格式："), frame), 1, 0);
    fg->addWidget(m_frameFormat, 1, 1);
    fg->addWidget(new QLabel(tr("周期："), frame), 1, 2);
    fg->addWidget(m_period, 1, 3);
    fg->addWidget(m_saveRecv, 2, 0, 1, 2);
    fg->addWidget(m_hexSend, 2, 2, 1, 2);
    fg->addWidget(new QLabel(tr("发送数据："), frame), 3, 0);
    fg->addWidget(m_data, 3, 1, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(commu);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // Connected only now that every control exists. Adding the first items to the mode combo
    // already moves its index from -1 to 0, and an earlier connection would run EnableByWorkMode
    // on pointers that are still null.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CDefaultParamDlg::EnableByWorkMode);
    connect(m_hexSend, &QCheckBox::clicked, this, &CDefaultParamDlg::OnHexSendClicked);
    connect(m_ok, &QPushButton::clicked, this, &CDefaultParamDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDefaultParamDlg::reject);
}

void CDefaultParamDlg::ShowRecord()
{
    const CommuCtrlData& c = m_SaveData.m_CommuCtrlData;
    const FrameCtrlData& f = m_SaveData.m_FrameCtrlData;
    // A stored index outside a list shows no selection rather than a wrong one.
    m_mode->setCurrentIndex(c.NetWorkMode < m_mode->count() ? c.NetWorkMode : -1);
    m_localPort->setText(QString::number(c.LocalPort));
    m_localInc->setChecked(c.LocalPortIncCheck != 0);
    m_localStep->setText(QString::number(c.LocalPortInc));
    m_remoteIp->SetAddress({c.RemoteIp[0], c.RemoteIp[1], c.RemoteIp[2], c.RemoteIp[3]});
    m_addrInc->setChecked(c.RemoteAddrIncCheck != 0);
    m_remotePort->setText(QString::number(c.RemotePort));
    m_remoteInc->setChecked(c.RemotePortIncCheck != 0);
    m_remoteStep->setText(QString::number(c.RemotePortInc));

    m_frameType->setCurrentIndex(f.FrameType < m_frameType->count() ? f.FrameType : -1);
    m_frameId->SetStoredText(Text(f.strFrameId));
    m_idAutoInc->setChecked(f.FramIdAutoInc != 0);
    m_frameFormat->setCurrentIndex(f.FrameGeshi < m_frameFormat->count() ? f.FrameGeshi : -1);
    m_period->setText(QString::number(SendPeriodOf(f)));
    m_saveRecv->setChecked(f.FramRecvSave != 0);
    m_hexSend->setChecked(f.FramDataHex != 0);
    m_data->SetText(Text(f.strFrameData));
    // setChecked() does not emit clicked, so the filter has to be brought in line with the loaded
    // check box by hand.
    OnHexSendClicked();
}

void CDefaultParamDlg::EnableByWorkMode()
{
    // The combo index is compared directly with the mode constants, so the order of the items
    // added in BuildControls must match their values. UDP enables both sides.
    const int mode = m_mode->currentIndex();
    const bool local = mode == kTcpServer || mode == kUdp;
    const bool remote = mode == kTcpClient || mode == kUdp;
    for (QWidget* w : {static_cast<QWidget*>(m_localPort), static_cast<QWidget*>(m_localInc),
                       static_cast<QWidget*>(m_localStep)})
        w->setEnabled(local);
    for (QWidget* w : {static_cast<QWidget*>(m_remoteIp), static_cast<QWidget*>(m_addrInc),
                       static_cast<QWidget*>(m_remotePort), static_cast<QWidget*>(m_remoteInc),
                       static_cast<QWidget*>(m_remoteStep)})
        w->setEnabled(remote);
}

void CDefaultParamDlg::OnHexSendClicked()
{
    m_data->SetFilter(m_hexSend->isChecked() ? CEditHex::kFilterOn : 0);
}

bool CDefaultParamDlg::TakeOverValues(SaveData& into)
{
    // One row per numeric edit: the accepted range, the message for a refusal, and the parsed
    // result, which stays here until all rows have passed.
    struct Field {
        QLineEdit* edit;
        qint64 low;
        qint64 high;
        QString message;
        qint64 value = 0;
    };
    // The steps are signed and may be negative; limiting them to the int32_t range keeps the later
    // casts free of loss.
    constexpr qint64 kIntMin = std::numeric_limits<int32_t>::min();
    constexpr qint64 kIntMax = std::numeric_limits<int32_t>::max();
    // The results are fetched below by position: 0 local port, 1 local step, 2 remote port, 3
    // remote step, 4 period. A row inserted or moved here needs the same change in those indexes.
    Field fields[] = {
        {m_localPort, 0, 65535, tr("本地端口必须是 0 到 65535 之间的整数。")},
        {m_localStep, kIntMin, kIntMax, tr("本地端口自增步长必须是整数。")},
        {m_remotePort, 0, 65535, tr("远端端口必须是 0 到 65535 之间的整数。")},
        {m_remoteStep, kIntMin, kIntMax, tr("远端端口自增步长必须是整数。")},
        // The period is a time in milliseconds: a negative one has no meaning.
        {m_period, 0, kIntMax, tr("周期必须是 0 到 2147483647 之间的整数。")},
    };
    // Every number is checked before anything is written to the record, so a false return leaves
    // it untouched. The first bad field ends the loop, and the user sees one message at a time.
    for (Field& field : fields) {
        if (!ParseInteger(field.edit->text(), field.low, field.high, field.value)) {
            MessageBox::information(this, field.message);
            field.edit->setFocus();
            field.edit->selectAll();
            return false;
        }
    }

    CommuCtrlData& c = into.m_CommuCtrlData;
    FrameCtrlData& f = into.m_FrameCtrlData;
    // No selection (-1) keeps the value already in the record; the cast would otherwise turn it
    // into 255. A stored mode the combo could not show therefore survives OK unless the user picks
    // another. Frame type and frame format follow the same rule.
    if (m_mode->currentIndex() >= 0)
        c.NetWorkMode = static_cast<uint8_t>(m_mode->currentIndex());
    c.LocalPort = static_cast<uint16_t>(fields[0].value);
    c.LocalPortIncCheck = m_localInc->isChecked() ? 1 : 0;
    c.LocalPortInc = static_cast<int32_t>(fields[1].value);
    const IpAddressEdit::Octets ip = m_remoteIp->Address();
    for (int i = 0; i < 4; ++i)
        c.RemoteIp[i] = ip[size_t(i)];
    c.RemoteAddrIncCheck = m_addrInc->isChecked() ? 1 : 0;
    c.RemotePort = static_cast<uint16_t>(fields[2].value);
    c.RemotePortIncCheck = m_remoteInc->isChecked() ? 1 : 0;
    c.RemotePortInc = static_cast<int32_t>(fields[3].value);

    if (m_frameType->currentIndex() >= 0)
        f.FrameType = static_cast<uint8_t>(m_frameType->currentIndex());
    // The frame ID, like the frame data below, is taken as the edit holds it, with no check here,
    // and stored as UTF-8.
    f.strFrameId = m_frameId->text().toStdString();
    f.FramIdAutoInc = m_idAutoInc->isChecked() ? 1 : 0;
    if (m_frameFormat->currentIndex() >= 0)
        f.FrameGeshi = static_cast<uint8_t>(m_frameFormat->currentIndex());
    // The range check above keeps the period at 0 or more, so the cast to unsigned cannot wrap.
    f.AutoSendTime = static_cast<uint32_t>(fields[4].value);
    f.FramRecvSave = m_saveRecv->isChecked() ? 1 : 0;
    f.FramDataHex = m_hexSend->isChecked() ? 1 : 0;
    f.strFrameData = m_data->Text().toStdString();
    return true;
}

void CDefaultParamDlg::accept()
{
    SaveData record = m_SaveData;  // CommuType and AutoConnect have no control and pass through
    if (!TakeOverValues(record))
        return;
    // Reached only after every check, so a refused OK leaves Record() as it was loaded and writes
    // no file.
    m_SaveData = record;
    StoreDefaultSaveData(m_SaveData);
    QDialog::accept();
}
