/*
 * Lets the user edit, run, import and export one connection's send list, with m_model holding the
 * rows and m_runner sending them. Edits go through the model, whose listEdited becomes modified()
 * unless m_loading is set; the runner's signals come back to UpdateButtons and ShowState. The
 * controls are made by EnsureBuilt, so LoadFrom, StoreTo, SetDatabases and StartList also work
 * while m_table is still null. Because the runner counts rows by position, the buttons that add,
 * remove or move rows are disabled while it runs.
 */
#include "channel/SendListPanel.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "persist/RegularFile.h"
#include "channel/CConnection.h"
#include "channel/SendListDelegate.h"
#include "channel/SendListModel.h"
#include "signals/MessageEditor.h"
#include "sendlist/SendListCsv.h"
#include "sendlist/SendListJson.h"
#include "sendlist/SendListRunner.h"

namespace {
constexpr int kErrorsShown = 10;  // bad CSV lines named in the message; the rest are counted
// A send list of a few thousand rows is a few hundred kilobytes; anything far beyond is no list.
constexpr qint64 kMaxCsvBytes = 16 * 1024 * 1024;
}

SendListPanel::SendListPanel(CConnection& connection, QWidget* parent) : QWidget(parent), m_c(connection)
{
    // The table and its buttons are made when the pane is first shown: a project opens many
    // windows, and most of them are never looked at. The list and its runner exist at once.
    m_runner = new SendListRunner(m_c, this);
    // The model keeps a reference to the runner, so the runner has to be made first.
    m_model = new SendListModel(*m_runner, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // m_loading holds back modified() while controls are filled from the list, as that is no
    // change to save.
    connect(m_model, &SendListModel::listEdited, this, [this] {
        if (!m_loading)
            Q_EMIT modified();
    });
    // UpdateButtons and ShowState return at once until EnsureBuilt has made the table, so they can
    // be connected this early.
    connect(m_runner, &SendListRunner::runningChanged, this, &SendListPanel::UpdateButtons);
    connect(m_runner, &SendListRunner::progress, this, &SendListPanel::ShowState);
    // The state line says whether a running list waits for its link.
    connect(&m_c, &CConnection::commandStatesChanged, this, &SendListPanel::ShowState);
}

void SendListPanel::showEvent(QShowEvent* event)
{
    EnsureBuilt();
    QWidget::showEvent(event);
}

void SendListPanel::EnsureBuilt()
{
    // m_table marks the panel as built; a further call, from a later show or from OpenRowEditor,
    // changes nothing.
    if (m_table)
        return;
    auto button = [this](const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        return b;
    };
    m_btnAdd = button(tr("添加"));
    m_btnCopy = button(tr("复制"));
    m_btnAddByValue = button(tr("按信号添加…"));
    m_btnAddByValue->setToolTip(tr("从窗口的信号数据库选择报文，按信号值添加一行"));
    m_btnEditByValue = button(tr("按信号编辑…"));
    m_btnDelete = button(tr("删除"));
    m_btnUp = button(tr("上移"));
    m_btnDown = button(tr("下移"));
    m_btnStart = button(tr("启动列表"));
    m_btnStop = button(tr("停止列表"));
    m_btnImport = button(tr("导入CSV"));
    m_btnExport = button(tr("导出CSV"));
    m_checkSequence = new QCheckBox(tr("顺序发送"), this);
    m_checkSequence->setToolTip(tr("从上到下逐行发送，每行按其次数和周期，然后下一行"));
    m_spinLoops = new QSpinBox(this);
    m_spinLoops->setRange(0, 1000000000);
    m_spinLoops->setValue(1);
    // Shown in place of the box's minimum, here 0, which stands for endless looping.
    m_spinLoops->setSpecialValueText(tr("无限"));
    m_spinLoops->setToolTip(tr("顺序发送的循环次数，0：无限"));
    m_state = new QLabel(this);

    // Two rows: editing the rows, then running them. In one row the buttons are wider than a
    // window beside another is, and Qt squeezes them until their texts are cut.
    auto* editBar = new QHBoxLayout;
    editBar->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {m_btnAdd, m_btnAddByValue, m_btnEditByValue, m_btnCopy, m_btnDelete, m_btnUp, m_btnDown})
        editBar->addWidget(b);
    editBar->addSpacing(12);
    editBar->addWidget(m_btnImport);
    editBar->addWidget(m_btnExport);
    editBar->addStretch(1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_btnStart);
    bar->addWidget(m_btnStop);
    bar->addSpacing(12);
    bar->addWidget(m_checkSequence);
    bar->addWidget(new QLabel(tr("循环："), this));
    bar->addWidget(m_spinLoops);
    bar->addSpacing(12);
    bar->addWidget(m_state, 1);

    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SendListDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click sends a row, so editing starts with F2, typing, or a click on a selected cell.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(false);
    const int widths[SendListModel::kColumnCount] = {40, 110, 70, 70, 80, 45, 220, 70, 60, 80};
    for (int c = 0; c < SendListModel::kColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    // Data takes the width the other columns leave, so its entry in widths does not decide its
    // size.
    m_table->horizontalHeader()->setSectionResizeMode(SendListModel::kData, QHeaderView::Stretch);
    m_table->installEventFilter(this);

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(editBar);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);

    connect(m_btnAdd, &QPushButton::clicked, this, &SendListPanel::OnAdd);
    connect(m_btnCopy, &QPushButton::clicked, this, &SendListPanel::OnCopy);
    connect(m_btnAddByValue, &QPushButton::clicked, this, [this] { OpenRowEditor(-1); });
    connect(m_btnEditByValue, &QPushButton::clicked, this, [this] { OpenRowEditor(CurrentRow()); });
    connect(m_btnDelete, &QPushButton::clicked, this, &SendListPanel::OnDelete);
    connect(m_btnUp, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_btnStart, &QPushButton::clicked, this, [this] {
        if (!StartList())
            MessageBox::information(this, m_note);
    });
    connect(m_btnStop, &QPushButton::clicked, this, &SendListPanel::StopList);
    connect(m_btnImport, &QPushButton::clicked, this, &SendListPanel::ImportCsv);
    connect(m_btnExport, &QPushButton::clicked, this, &SendListPanel::ExportCsv);
    connect(m_checkSequence, &QCheckBox::toggled, this, [this](bool on) {
        m_model->SetSequence(on);
        UpdateButtons();
    });
    connect(m_spinLoops, &QSpinBox::valueChanged, m_model, &SendListModel::SetLoops);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click in the check box column is left to the check box and sends nothing.
        if (index.column() != SendListModel::kEnabled)
            SendRow(index.row());
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SendListPanel::UpdateButtons);
    // The mode and loops as the list holds them; showing them changes nothing.
    m_loading = true;
    m_checkSequence->setChecked(m_model->List().sequence);
    m_spinLoops->setValue(m_model->List().loops);
    m_loading = false;
    UpdateButtons();
}


// The window's connection is gone by the time its child widgets are deleted: nothing here may
// reach it any more. The runner's timer ends with the runner, so the list simply stops.
SendListPanel::~SendListPanel() = default;

int SendListPanel::CurrentRow() const
{
    // Before the table exists there is no current row, so -1 covers that case as well as an empty
    // selection.
    const QModelIndex current = m_table ? m_table->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

void SendListPanel::SelectRow(int row)
{
    // An index out of range leaves the selection as it is. The buttons are refreshed in either
    // case, since the number of rows may have changed.
    if (m_table && row >= 0 && row < m_model->rowCount())
        m_table->setCurrentIndex(m_model->index(row, SendListModel::kName));
    UpdateButtons();
}

void SendListPanel::UpdateButtons()
{
    if (!m_table)
        return;
    // Rows keep their places while a list runs: the running schedule counts them by position.
    const bool running = m_runner->IsRunning();
    const int row = CurrentRow();
    const int n = m_model->rowCount();
    m_btnAdd->setEnabled(!running);
    m_btnCopy->setEnabled(!running && row >= 0);
    m_btnAddByValue->setEnabled(!running);
    // The row test has to stand before the access to the rows: -1 cast to size_t would index far
    // outside the vector.
    m_btnEditByValue->setEnabled(!running && row >= 0 && m_model->List().rows[size_t(row)].ByValue());
    m_btnDelete->setEnabled(!running && row >= 0);
    m_btnUp->setEnabled(!running && row > 0);
    m_btnDown->setEnabled(!running && row >= 0 && row + 1 < n);
    m_btnStart->setEnabled(!running);
    m_btnStop->setEnabled(running);
    m_btnImport->setEnabled(!running);
    m_checkSequence->setEnabled(!running);
    // Loops apply to sending in sequence, so the box follows the check box; this is why the
    // toggled handler calls UpdateButtons.
    m_spinLoops->setEnabled(!running && m_checkSequence->isChecked());
    ShowState();
}

void SendListPanel::ShowState()
{
    if (!m_table)
        return;
    QString text;
    // A running list whose link is down counts as waiting even when the runner does not report it.
    if (m_runner->IsWaitingForLink() || (m_runner->IsRunning() && m_c.LinkUp() == 0))
        text = tr("等待连接…");
    else if (m_runner->IsRunning())
        text = tr("运行中");
    // The state comes first and the note is joined on, so a running list still shows which row was
    // left out.
    if (!m_note.isEmpty())
        text = text.isEmpty() ? m_note : text + QStringLiteral("；") + m_note;
    if (m_state->text() != text) {
        m_state->setText(text);
        m_state->setToolTip(text);  // a long reason may not fit the line
    }
}

QString SendListPanel::BadRowsNote() const
{
    // Enabled rows that cannot be sent: the first is named with its reasons, the others counted.
    int first = -1;
    int bad = 0;
    QString reasons;
    for (size_t i = 0; i < m_model->List().rows.size(); ++i) {
        const SendListRow& r = m_model->List().rows[i];
        if (!r.enabled)
            continue;
        const SendListRowCheck check = CheckSendListRow(r, m_model->Databases().get());
        if (check.Ok())
            continue;
        // The post-increment makes this true for the first bad row only. If rows 2 and 5 are
        // enabled and bad, the note names row 2 and counts 1 more; disabled rows were skipped
        // above.
        if (bad++ == 0) {
            first = int(i);
            reasons = check.Summary();
        }
    }
    if (bad == 0)
        return QString();
    QString note = tr("第 %1 行有误，不发送：%2").arg(first + 1).arg(reasons);
    if (bad > 1)
        note += tr("（另有 %1 行有误）").arg(bad - 1);
    return note;
}

bool SendListPanel::StartList()
{
    // Made before the start is tried, because bad rows alone do not prevent it: the note stays in
    // the state line and tells which row is left out.
    m_note = BadRowsNote();
    if (!m_runner->Start(m_model->List())) {
        const QString why =
            tr("列表中没有可以自动发送的行（需启用、周期大于 0 或在顺序发送中次数大于 0，且各格正确）。");
        // The general reason goes above the note on the bad rows; the start button shows both in
        // its message box.
        m_note = m_note.isEmpty() ? why : why + QLatin1Char('\n') + m_note;
        ShowState();
        return false;
    }
    ShowState();
    return true;
}

void SendListPanel::StopList()
{
    m_runner->Stop();
}

bool SendListPanel::SendRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const SendListRow& r = m_model->List().rows[size_t(row)];
    const SendListRowCheck check = CheckSendListRow(r, m_model->Databases().get());
    if (!check.Ok())
        m_note = tr("第 %1 行未发送：%2").arg(row + 1).arg(check.Summary());
    else if (m_c.LinkUp() == 0)
        m_note = tr("第 %1 行未发送：连接未建立").arg(row + 1);
    else
        m_note.clear();
    // An empty note means the tests above passed; otherwise && keeps the runner from being asked
    // at all.
    const bool sent = m_note.isEmpty() && m_runner->SendRowOnce(m_model->List(), size_t(row));
    ShowState();
    return sent;
}

bool SendListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor has the keys; the table sees Space only when browsing.
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space is used up even when the row cannot be sent. Passed on, it could open an editor,
        // as AnyKeyPressed is among the table's edit triggers.
        SendRow(CurrentRow());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SendListPanel::OnAdd()
{
    SendListRow row;
    row.name = tr("帧%1").arg(m_model->rowCount() + 1);
    row.idText = QStringLiteral("100");
    row.dataText = QStringLiteral("00 00 00 00 00 00 00 00");
    row.periodText = QStringLiteral("100");
    // The new row goes below the current one; without a current row, -1 makes AddRow append it.
    const int at = CurrentRow() >= 0 ? CurrentRow() + 1 : -1;
    SelectRow(m_model->AddRow(row, at));
}

void SendListPanel::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    m_model->SetDatabases(databases);
    if (m_rowEditor)
        m_rowEditor->SetDatabases(m_model->Databases());
}

// Opens the message editor for a row by value, or for a new row when row is -1, and returns
// without waiting for the user; the accepted handler takes the result. It returns null when the
// row is past the end or is not by value.
MessageEditor* SendListPanel::OpenRowEditor(int row)
{
    EnsureBuilt();
    if (row >= m_model->rowCount() || (row >= 0 && !m_model->List().rows[size_t(row)].ByValue()))
        return nullptr;
    // An earlier row editor is deleted first, and its accepted connection goes with it, so the row
    // number it captured cannot be used any more.
    delete m_rowEditor;
    m_rowEditor = new MessageEditor(m_c, MessageEditor::Mode::kRow, this);
    m_rowEditor->SetDatabases(m_model->Databases());
    if (row >= 0)
        m_rowEditor->SetRow(m_model->List().rows[size_t(row)]);
    MessageEditor* editor = m_rowEditor;
    connect(editor, &QDialog::accepted, this, [this, editor, row] {
        const SendListRow edited = editor->Row();
        // The number dates from when the editor was opened. If the list has since become too short
        // for it, the edited row is added as a new one instead of being lost.
        if (row >= 0 && row < m_model->rowCount()) {
            m_model->ReplaceRow(row, edited);
        } else {
            const int at = CurrentRow() >= 0 ? CurrentRow() + 1 : -1;
            SelectRow(m_model->AddRow(edited, at));
        }
        UpdateButtons();
    });
    editor->open();
    return editor;
}

void SendListPanel::OnCopy()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // Taken by value, so AddRow is not handed a reference into the vector it inserts into.
    const SendListRow copy = m_model->List().rows[size_t(row)];
    SelectRow(m_model->AddRow(copy, row + 1));
}

void SendListPanel::OnDelete()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    m_model->RemoveRow(row);
    // Selects the row that moved up, or the new last one: deleting row 2 of rows 0 to 2 selects
    // row 1. For an emptied list the minimum is -1, and SelectRow then only refreshes the buttons.
    SelectRow(std::min(row, m_model->rowCount() - 1));
}

void SendListPanel::OnMove(int delta)
{
    const int row = CurrentRow();
    // The selection follows the row only if it really moved, so repeated clicks carry the same row
    // onward.
    if (m_model->MoveRow(row, delta))
        SelectRow(row + delta);
}

void SendListPanel::LoadFrom(const QJsonObject& window)
{
    m_loading = true;
    // Stopped before the rows are replaced, since the running schedule counts them by position.
    m_runner->Stop();
    const SendList list = SendListFromJson(window);
    // The model comes before the controls: when their signals fire, SetSequence and SetLoops find
    // the values already there.
    m_model->SetList(list);
    if (m_table) {
        m_checkSequence->setChecked(list.sequence);
        m_spinLoops->setValue(list.loops);
    }
    m_loading = false;
    UpdateButtons();
}

void SendListPanel::StoreTo(QJsonObject& window) const
{
    SendListToJson(m_model->List(), window);
}

void SendListPanel::ImportCsv()
{
    const QString path = MessageBox::getOpenFileName(this, tr("导入发送列表"), QString(), tr("CSV 文件 (*.csv);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // Only a regular file is read: a FIFO chosen by mistake would wait for a writer forever.
    QString error;
    const std::optional<QByteArray> text = ReadRegularFile(path, kMaxCsvBytes, &error);
    if (!text) {
        MessageBox::warning(this, tr("无法打开文件“%1”：%2").arg(path, error));
        return;
    }
    const SendListCsvResult result = SendListFromCsv(*text);
    // No rows and no errors is told apart from a file with only bad rows, which goes on to have
    // its errors listed.
    if (result.rows.empty() && result.errors.empty()) {
        MessageBox::information(this, tr("文件“%1”中没有可以导入的行。").arg(path));
        return;
    }
    // A file without a good row changes nothing: its errors are told below.
    if (!result.rows.empty()) {
        // Working on a copy leaves the model untouched until the user has answered. It also keeps
        // the list's sequence mode and loops, as only rows are taken from the file.
        SendList list = m_model->List();
        int select = 0;
        if (!list.rows.empty()) {
            // The rows the list has are the user's work: they go only when the user says so.
            const auto answer = MessageBox::choose(
                this,
                tr("文件中有 %1 行。要用它们替换列表中现有的 %2 行，还是追加到列表末尾？")
                    .arg(result.rows.size())
                    .arg(list.rows.size()),
                {{kReplaceRows, tr("替换")}, {kAppendRows, tr("追加")}, {QMessageBox::Cancel, tr("取消")}},
                QMessageBox::Cancel);
            // Appending selects the first imported row: with 4 rows present that is index 4.
            // Replacing leaves select at 0.
            if (answer == kAppendRows)
                select = int(list.rows.size());
            else if (answer == kReplaceRows)
                list.rows.clear();
            else
                return;
        }
        list.rows.insert(list.rows.end(), result.rows.begin(), result.rows.end());
        m_model->SetList(list);
        // SetList emits no listEdited, so the change is reported here.
        Q_EMIT modified();
        SelectRow(select);
    }
    if (result.errors.empty())
        return;
    QStringList lines;
    // With 13 errors the first 10 are named and a last line counts the other 3.
    for (size_t i = 0; i < result.errors.size() && i < size_t(kErrorsShown); ++i)
        lines << tr("第 %1 行：%2").arg(result.errors[i].line).arg(result.errors[i].reason);
    if (result.errors.size() > size_t(kErrorsShown))
        lines << tr("……另有 %1 行有误").arg(result.errors.size() - size_t(kErrorsShown));
    MessageBox::warning(this, tr("已导入 %1 行，跳过以下有误的行：\n%2").arg(result.rows.size()).arg(lines.join(QLatin1Char('\n'))));
}

void SendListPanel::ExportCsv()
{
    QString path = MessageBox::getSaveFileName(this, tr("导出发送列表"), QString(), tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // The suffix is added before the test for an existing file, so the question concerns the file
    // that will really be written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (QFileInfo::exists(path) &&
        MessageBox::question(this, tr("文件“%1”已存在，要替换它吗？").arg(path)) != QMessageBox::Yes)
        return;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was. The chain stops at the first failing step, whose
    // reason errorString() then gives.
    if (!file.open(QIODevice::WriteOnly) || file.write(SendListToCsv(m_model->List().rows)) < 0 || !file.commit())
        MessageBox::warning(this, tr("无法写入文件“%1”：%2").arg(path, file.errorString()));
}
