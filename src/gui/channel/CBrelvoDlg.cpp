/*
 * Builds the controls of one connection window around a connection object that the window owns,
 * and moves values between the two. Initialise fills the controls from the record and hands the
 * same values to the connection; after that, handlers of user edits pass values on to the
 * connection, write their field of the record where it has one, and announce that the document was
 * modified. In the other direction the connection's signals switch the buttons and write the
 * identifier and the period. Helper dialogs are made at their first opening and kept, and a change
 * of the signal databases is spread from one handler to the views and open dialogs that use them.
 */
#include "channel/CBrelvoDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppTitle.h"
#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "channel/CCommuSet.h"
#include "channel/CaptureControls.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "channel/FramingDiagnosticsPanel.h"
#include "channel/SendListPanel.h"
#include "channel/SendPreviewLabel.h"
#include "channel/TraceView.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"
#include "plot/PlotPane.h"
#include "signals/PlottedSignals.h"
#include "signals/DatabasesDialog.h"
#include "signals/MessageEditor.h"
#include "signals/WindowDatabases.h"
#include "trace/FilterSettings.h"

namespace {
// In milliseconds, the unit shown beside the edit. The warning in ExchangeFromControls spells the
// same limit out in its text, so the two change together.
constexpr int kPeriodMax = 100000;
constexpr int kDataLimit = 1000;
} // namespace

// The order matters: ConnectHandlers uses the controls that BuildControls makes. The last call
// sets the buttons once by hand, as they otherwise change only when the connection announces new
// states.
CBrelvoDlg::CBrelvoDlg(QWidget* parent) : QWidget(parent), m_connection(std::make_unique<CConnection>())
{
    BuildControls();
    ConnectHandlers();
    ApplyCommandStates(m_connection->Commands());
}

CBrelvoDlg::~CBrelvoDlg()
{
    // The window goes away before its link: the logger stops with the window, the sockets with the
    // connection object. Whatever the link still announces while it closes reaches no widget.
    m_connection->StopLogging();
    // A running link test ends while the link it tests is still there.
    delete m_linkTest;
    // Deleting a null pointer does nothing, which covers a window whose link test was never
    // opened.
    m_linkTest = nullptr;
    QObject::disconnect(m_connection.get(), nullptr, this, nullptr);
    QObject::disconnect(m_connection.get(), nullptr, m_model, nullptr);
    // The child widgets are deleted by the base class destructor, after the members and so after
    // the connection. The view lets go of its model here, while the connection that the model was
    // built on still exists.
    m_listFrames->setModel(nullptr);
}

void CBrelvoDlg::BuildControls()
{
    // The texts are marked with QT_TR_NOOP where they are written, because the translation tools
    // cannot collect a text from the variable that tr gets here. With auto-default off, the choice
    // of the button that Enter presses is left to keyPressEvent.
    auto button = [this](const char* text) {
        auto* b = new QPushButton(tr(text), this);
        b->setAutoDefault(false);
        return b;
    };
    m_btnSettings = button(QT_TR_NOOP("设置"));
    m_btnStart = button(QT_TR_NOOP("启动"));
    m_btnStop = button(QT_TR_NOOP("停止"));
    m_btnExit = button(QT_TR_NOOP("退出"));
    m_btnClearList = button(QT_TR_NOOP("清空列表"));
    m_btnClearData = button(QT_TR_NOOP("清空发送数据"));
    m_btnSend = button(QT_TR_NOOP("手工发送"));
    m_btnAutoSend = button(QT_TR_NOOP("自动发送"));
    m_btnLinkTest = button(QT_TR_NOOP("测试…"));
    m_btnMessageEditor = button(QT_TR_NOOP("按信号发送…"));
    m_btnMessageEditor->setToolTip(tr("从窗口的信号数据库选择报文，按信号的物理值编辑并发送"));
    m_btnLinkTest->setToolTip(tr("发送编号帧，检查丢失、乱序、损坏和延迟，并给出结论"));
    // Two of these actions lead to the same handlers as the buttons with the same text. The
    // databases have no button in this group; the trace view's own request opens the same dialog
    // as the action.
    m_linkTestAction = new QAction(tr("测试…"), this);
    m_databasesAction = new QAction(tr("数据库…"), this);
    m_messageEditorAction = new QAction(tr("按信号发送…"), this);
    m_databases = new WindowDatabases(this);

    m_comboFrameType = new QComboBox(this);
    // The order of the entries is data: the index is what the record stores as FrameType, and the
    // preview treats index 1 as the extended frame. Reordering them would change the meaning of
    // saved windows.
    m_comboFrameType->addItems({tr("标准帧"), tr("扩展帧")});
    m_comboFrameFormat = new QComboBox(this);
    // The same holds here: the index is stored as FrameGeshi, and index 1 is the remote frame.
    m_comboFrameFormat->addItems({tr("数据帧"), tr("远程帧")});
    m_editPeriod = new QLineEdit(this);

    m_editId = new CEditHexId(this);
    m_checkIdAutoInc = new QCheckBox(tr("帧ID自动增加"), this);
    m_checkHexSend = new QCheckBox(tr("十六进制发送"), this);
    m_checkSaveRecv = new QCheckBox(tr("保存接收数据"), this);
    m_editData = new CEditHex(this);
    m_editData->SetLimit(kDataLimit);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The font comes before the minimum sizes, which are measured with it: three lines of text
    // plus 8 pixels in height, 36 digits in width.
    m_editData->setFont(fixed);
    // The edit takes the height the send controls beside it give, never more: the list below gets
    // the rest of the window.
    m_editData->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_editData->setMinimumHeight(m_editData->fontMetrics().lineSpacing() * 3 + 8);
    m_editData->setMinimumWidth(m_editData->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);

    // Left: the link buttons.
    auto* left = new QVBoxLayout;
    for (QPushButton* b : {m_btnSettings, m_btnStart, m_btnStop, m_btnExit, m_btnClearList, m_btnLinkTest})
        left->addWidget(b);
    left->addStretch(1);

    // Middle: what frame to send, how often, and the send buttons.
    auto* middle = new QGridLayout;
    middle->addWidget(new QLabel(tr("帧类型："), this), 0, 0);
    middle->addWidget(m_comboFrameType, 0, 1);
    middle->addWidget(new QLabel(tr("帧格式："), this), 1, 0);
    middle->addWidget(m_comboFrameFormat, 1, 1);
    middle->addWidget(new QLabel(tr("周   期："), this), 2, 0);
    middle->addWidget(m_editPeriod, 2, 1);
    middle->addWidget(new QLabel(QStringLiteral("ms"), this), 2, 2);
    middle->addWidget(m_btnClearData, 3, 0, 1, 2);
    middle->addWidget(m_btnSend, 4, 0, 1, 2);
    middle->addWidget(m_btnAutoSend, 5, 0, 1, 2);
    middle->addWidget(m_btnMessageEditor, 6, 0, 1, 2);
    // Rows 0 to 6 hold controls; the empty row 7 takes the spare height, so the controls stay
    // together at the top.
    middle->setRowStretch(7, 1);
    // Measured after the entries were added, since the width a combo box asks for depends on them.
    // The period edit gets the same width so that the column lines up.
    const int comboWidth = m_comboFrameType->sizeHint().width();
    m_editPeriod->setFixedWidth(comboWidth);

    // Right: identifier, the check boxes and the data.
    auto* right = new QGridLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(tr("帧ID："), this));
    m_editId->setFixedWidth(m_editId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    idRow->addWidget(m_editId);
    idRow->addSpacing(12);
    idRow->addWidget(m_checkIdAutoInc);
    idRow->addSpacing(12);
    idRow->addWidget(m_checkSaveRecv);
    idRow->addStretch(1);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(new QLabel(tr("发送数据："), this));
    dataRow->addSpacing(12);
    dataRow->addWidget(m_checkHexSend);
    dataRow->addStretch(1);
    m_sendPreview = new SendPreviewLabel(this);
    // The preview is a sentence built from the fields; it is built again in the new language.
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &CBrelvoDlg::UpdateSendPreview);
    right->addLayout(idRow, 0, 0);
    right->addLayout(dataRow, 1, 0);
    right->addWidget(m_editData, 2, 0);
    right->addWidget(m_sendPreview, 3, 0);
    right->setRowStretch(2, 1);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 6, 0);
    top->addLayout(left);
    top->addSpacing(8);
    top->addLayout(middle);
    top->addSpacing(8);
    // Only this column has a stretch factor, so extra window width goes to the identifier and data
    // side while the buttons keep their width.
    top->addLayout(right, 1);

    // Below: the frame list, filling the rest and growing with the window.
    m_model = new FrameListModel(*m_connection, this);
    m_listFrames = new QTableView(this);
    // Font and row height are set before the model: the model has 10000 rows, and every later
    // change of either walks all of them again.
    m_listFrames->setFont(fixed);
    m_listFrames->verticalHeader()->hide();
    m_listFrames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_listFrames->verticalHeader()->setDefaultSectionSize(m_listFrames->fontMetrics().height() + 4);
    m_listFrames->setModel(m_model);
    m_listFrames->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listFrames->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listFrames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listFrames->setShowGrid(true);
    m_listFrames->setWordWrap(false);
    m_listFrames->setCornerButtonEnabled(false);
    m_listFrames->horizontalHeader()->setHighlightSections(false);
    m_listFrames->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The widths can be set only once the model is in place: without it the header has no columns
    // to size.
    for (int c = 0; c < FrameListModel::kColumnCount; ++c)
        m_listFrames->setColumnWidth(c, FrameListModel::ColumnWidth(c));
    m_listPanel = new FrameListPanel(*m_connection, m_model, m_listFrames, this);
    // The framing counters beside the frame details and link events; empty until first shown.
    m_diagnostics = new FramingDiagnosticsPanel(*m_connection);
    // The panel was made without a parent; adding it as a tab hands it to the tab widget, which
    // then deletes it.
    m_listPanel->BottomTabs()->addTab(m_diagnostics, tr("诊断"));

    // The list with its tools, or the table per identifier, below the bar that switches between them.
    m_trace = new TraceView(*m_connection, m_listFrames, m_model, m_listPanel, this);
    // Signals checked in the 信号 view are drawn in a pane below it, shown while there are any.
    m_plots = new PlottedSignals(*m_connection, this);
    m_trace->SetPlots(m_plots);
    m_plotPane = new PlotPane(this);
    m_plotPane->AddSource(m_plots);
    m_plotPane->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(top);
    m_capture = new CaptureControls(*m_connection, this);
    layout->addWidget(m_capture);
    // The send list between the send controls and the frames, in a splitter the user can drag.
    m_sendList = new SendListPanel(*m_connection, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(true);
    split->addWidget(m_sendList);
    split->addWidget(m_trace);
    split->addWidget(m_plotPane);
    // Pane 0, the send list, keeps the factor 0, so a taller window gives its extra height to the
    // frames and, when shown, the plots.
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 1);
    // The frames are what a window is for: the list pane starts with its buttons and a few rows
    // and the frames take the rest; dragging the handle gives the list more.
    const int line = fontMetrics().height() + 8;
    // The splitter scales these numbers to the height it really has, so they act as a ratio of 1
    // to 8. Only two are given for three panes: the plot pane is hidden at this point and gets its
    // height in UpdatePlotPane.
    split->setSizes({ line * 5, line * 40 });
    layout->addWidget(split, 1);
}

// Buttons that need nothing from the window are wired straight to the connection; those that open
// a dialog or read controls go through a handler here.
void CBrelvoDlg::ConnectHandlers()
{
    CConnection* c = m_connection.get();
    connect(m_btnStart, &QPushButton::clicked, c, &CConnection::StartLink);
    connect(m_btnStop, &QPushButton::clicked, c, &CConnection::StopLink);
    connect(m_btnSend, &QPushButton::clicked, c, &CConnection::SendOnce);
    connect(m_btnAutoSend, &QPushButton::clicked, c, &CConnection::ToggleAutoSend);
    connect(m_btnClearList, &QPushButton::clicked, c, &CConnection::ClearFrameList);
    connect(m_btnSettings, &QPushButton::clicked, this, &CBrelvoDlg::OpenSettings);
    connect(m_btnLinkTest, &QPushButton::clicked, this, &CBrelvoDlg::OpenLinkTest);
    connect(m_linkTestAction, &QAction::triggered, this, &CBrelvoDlg::OpenLinkTest);
    connect(m_databasesAction, &QAction::triggered, this, &CBrelvoDlg::OpenDatabases);
    connect(m_trace, &TraceView::databasesRequested, this, &CBrelvoDlg::OpenDatabases);
    connect(m_btnMessageEditor, &QPushButton::clicked, this, &CBrelvoDlg::OpenMessageEditor);
    connect(m_messageEditorAction, &QAction::triggered, this, &CBrelvoDlg::OpenMessageEditor);
    connect(m_databases, &WindowDatabases::changed, this, &CBrelvoDlg::OnDatabasesChanged);
    connect(m_databases, &WindowDatabases::changedOnDisk, this, [this](const QStringList& paths) {
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        // Each report replaces the one before, so the line shows the latest reload only, for
        // example "14:05:09 a、b" for two files named a and b.
        m_reloadNote = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + u' ' + names.join(QStringLiteral("、"));
        UpdateDatabaseLine();
    });
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &CBrelvoDlg::UpdateDatabaseLine);
    connect(m_btnExit, &QPushButton::clicked, this, &CBrelvoDlg::closeRequested);
    connect(m_btnClearData, &QPushButton::clicked, this, &CBrelvoDlg::OnClearDataClicked);

    // The signals activated, textEdited and clicked come from the user alone. Initialise and
    // ShowPeriod can therefore set these controls from code without running the handlers.
    connect(m_comboFrameType, &QComboBox::activated, this, &CBrelvoDlg::OnFrameTypeChanged);
    connect(m_comboFrameFormat, &QComboBox::activated, this, &CBrelvoDlg::OnFrameFormatChanged);
    connect(m_editPeriod, &QLineEdit::textEdited, this, &CBrelvoDlg::OnPeriodChanged);
    // Unlike its neighbours, textChanged also fires when code sets the text. That is wanted,
    // because an identifier written by auto-increment must reach the connection, but it is also
    // why MarkModified has to be held back during Initialise.
    connect(m_editId, &QLineEdit::textChanged, this, &CBrelvoDlg::OnIdTextChanged);
    connect(m_editData, &QPlainTextEdit::textChanged, this, &CBrelvoDlg::OnDataTextChanged);
    connect(m_checkHexSend, &QCheckBox::clicked, this, &CBrelvoDlg::OnHexSendClicked);
    connect(m_checkIdAutoInc, &QCheckBox::clicked, this, &CBrelvoDlg::OnIdAutoIncClicked);
    connect(m_checkSaveRecv, &QCheckBox::clicked, this, &CBrelvoDlg::OnSaveRecvClicked);

    connect(c, &CConnection::commandStatesChanged, this, &CBrelvoDlg::ApplyCommandStates);
    // Auto-increment writes the identifier edit; its change handler then stores the text.
    connect(c, &CConnection::identifierTextChanged, m_editId, &CEditHexId::SetStoredText);
    connect(c, &CConnection::documentModified, this, &CBrelvoDlg::OnBatchModified);
    connect(m_trace, &TraceView::settingsEdited, this, &CBrelvoDlg::MarkModified);
    // Two signals with different effects: edited means the document needs saving, while changed
    // only shows, hides or sizes the plot pane.
    connect(m_plots, &PlottedSignals::edited, this, &CBrelvoDlg::MarkModified);
    connect(m_plots, &PlottedSignals::changed, this, &CBrelvoDlg::UpdatePlotPane);
    connect(m_listPanel->FilterBar(), &FrameFilterBar::textsEdited, this, &CBrelvoDlg::MarkModified);
    connect(m_sendList, &SendListPanel::modified, this, &CBrelvoDlg::MarkModified);
    // The list panel scrolls to the newest row while it follows the list; Ctrl+F anywhere in the
    // window opens its find bar.
    auto* find = new QShortcut(QKeySequence::Find, this);
    // The key counts only while the focus is inside this widget. With several connection windows
    // under one top-level window, the default context would make Ctrl+F ambiguous between them.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, m_listPanel, &FrameListPanel::OpenFind);
}

void CBrelvoDlg::UpdateSendPreview()
{
    m_sendPreview->Show(m_editId->text(), m_editData->Text(), m_checkHexSend->isChecked(),
                        m_comboFrameType->currentIndex() == 1, m_comboFrameFormat->currentIndex() == 1);
}

void CBrelvoDlg::SetName(const std::string& name)
{
    m_connection->SetName(name);
}

// The path is fetched through a callback at each use, so a project saved under another name is
// followed. Calling an empty std::function throws, so each use tests the provider first and takes
// an empty path without one.
void CBrelvoDlg::SetProjectPathProvider(std::function<QString()> provider)
{
    m_projectPath = std::move(provider);
}

void CBrelvoDlg::SetWindowFilePathProvider(std::function<QString()> provider)
{
    m_windowFilePath = std::move(provider);
}

void CBrelvoDlg::SetLinkTestPeersProvider(std::function<std::vector<LinkTestPeer>()> provider)
{
    m_linkTestPeers = std::move(provider);
}

void CBrelvoDlg::OpenLinkTest()
{
    if (!m_linkTest) {
        // The provider is asked each time: windows open and close while the dialog lives.
        m_linkTest = new LinkTestDialog(*m_connection, [this] {
            return m_linkTestPeers ? m_linkTestPeers() : std::vector<LinkTestPeer> {};
        }, this);
        // The dialog is a child of this widget, which ties its lifetime to it; the flag still
        // gives it a window of its own instead of drawing it inside the parent.
        m_linkTest->setWindowFlag(Qt::Window);
        connect(m_linkTest, &LinkTestDialog::testFinished, this, &CBrelvoDlg::linkTestFinished);
    }
    // Refreshed at every opening, not just the first, because the kept dialog may hold a list of
    // windows from its last use.
    m_linkTest->RefreshPeers();
    m_linkTest->show();
    m_linkTest->raise();
    m_linkTest->activateWindow();
}

void CBrelvoDlg::OpenDatabases()
{
    if (!m_databasesDialog) {
        m_databasesDialog = new DatabasesDialog(*m_databases, QString::fromStdString(m_connection->Name()), this);
        m_databasesDialog->setWindowFlag(Qt::Window);
        connect(m_databasesDialog, &DatabasesDialog::edited, this, &CBrelvoDlg::MarkModified);
    }
    // Set at each opening, since the project may have changed while the dialog was hidden.
    m_databasesDialog->SetStartFolder(ProjectFolder());
    m_databasesDialog->show();
    m_databasesDialog->raise();
    m_databasesDialog->activateWindow();
}

void CBrelvoDlg::OpenMessageEditor()
{
    if (!m_messageEditor) {
        m_messageEditor = new MessageEditor(*m_connection, MessageEditor::Mode::kSend, this);
        m_messageEditor->setWindowFlag(Qt::Window);
        // The editor starts with the present set here; later changes reach it through
        // OnDatabasesChanged, which passes it over while it does not exist.
        m_messageEditor->SetDatabases(m_databases->Databases());
    }
    m_messageEditor->show();
    m_messageEditor->raise();
    m_messageEditor->activateWindow();
}

QString CBrelvoDlg::ProjectFolder(const QString& projectFile) const
{
    // A file given by the caller wins, then the provider's current project, then an empty path.
    // Saving passes the file it writes to, while loading and the databases dialog rely on the
    // current project.
    const QString project = !projectFile.isEmpty() ? projectFile : m_projectPath ? m_projectPath() : QString();
    return ProjectFolderOf(project);
}

void CBrelvoDlg::UpdatePlotPane()
{
    m_plotPane->setVisible(!m_plots->Curves().empty());
    // A pane shown with no height (it was hidden, or a project's plots came before the window was
    // laid out) gets half of the frames' height.
    auto* split = qobject_cast<QSplitter*>(m_plotPane->parentWidget());
    // Without a splitter the list stays empty, so the size test below fails and the null pointer
    // is not used.
    QList<int> sizes = split ? split->sizes() : QList<int>();
    // The pane is asked whether it would be visible within this window, so the answer holds even
    // before the window itself is shown. Before the first layout the frames have no height either;
    // the test then fails, and a later resizeEvent tries again.
    if (m_plotPane->isVisibleTo(this) && sizes.size() == 3 && sizes[2] == 0 && sizes[1] > 0) {
        sizes[2] = sizes[1] / 2;
        // Subtracting instead of halving twice keeps the sum for odd heights: 601 becomes 300 for
        // the plots and 301 for the frames, and the send list is untouched.
        sizes[1] -= sizes[2];
        split->setSizes(sizes);
    }
}

void CBrelvoDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdatePlotPane();
}

void CBrelvoDlg::OnDatabasesChanged()
{
    const std::shared_ptr<const SignalDatabases>& databases = m_databases->Databases();
    // The connection comes first: the plots were given only the connection and are told of the
    // change without being handed the new set.
    m_connection->SetDatabases(databases);
    m_trace->DatabasesChanged(!databases->Empty());
    m_sendList->SetDatabases(databases);
    if (m_messageEditor)
        m_messageEditor->SetDatabases(databases);
    m_plots->DatabasesChanged();
    m_listPanel->FilterBar()->SetDatabases(databases);
    m_listPanel->RefreshDetails();
    UpdateDatabaseLine();
}

void CBrelvoDlg::UpdateDatabaseLine()
{
    const std::vector<DatabaseFile>& files = m_databases->Files();
    QStringList loaded;
    QStringList missing;
    QStringList unreadable;
    QStringList paths;
    for (const DatabaseFile& file : files) {
        const QString name = QFileInfo(file.path).fileName();
        paths << QDir::toNativeSeparators(file.path);
        // A file counts as loaded as long as its database is held, even if it has since vanished
        // from the disk. The disk is asked only about the others, to tell a missing file from one
        // that is there but could not be read.
        if (file.database)
            loaded << name;
        else if (!QFileInfo::exists(file.path))
            missing << name;
        else
            unreadable << name;
    }
    // Problems come before the loaded names, so they are read first. With a missing and b loaded
    // the line reads "找不到 a；数据库：b".
    QStringList parts;
    if (!missing.isEmpty())
        parts << tr("找不到 %1").arg(missing.join(QStringLiteral("、")));
    if (!unreadable.isEmpty())
        parts << tr("无法读取 %1").arg(unreadable.join(QStringLiteral("、")));
    if (!loaded.isEmpty())
        parts << tr("数据库：%1").arg(loaded.join(QStringLiteral("、")));
    // The reload note outlives the files it names, so it is left out once the window has no
    // databases.
    if (!m_reloadNote.isEmpty() && !files.empty())
        parts << tr("%1 已重新载入").arg(m_reloadNote);
    // Beside the line go the full paths, one per row, and a flag that is true when at least one
    // file is missing or unreadable.
    m_trace->ShowDatabaseState(parts.join(QStringLiteral("；")), paths.join(u'\n'), !missing.isEmpty() || !unreadable.isEmpty());
}

void CBrelvoDlg::Initialise()
{
    // Filling the controls from the record changes no setting: nothing is marked modified here.
    m_initialising = true;
    const FrameCtrlData& f = Record().m_FrameCtrlData;
    // A stored value beyond the entries, such as 2 with two entries, selects nothing. The change
    // handlers do not write an index of -1, so the stored value stays in the record until the user
    // picks an entry.
    m_comboFrameType->setCurrentIndex(f.FrameType < m_comboFrameType->count() ? f.FrameType : -1);
    m_comboFrameFormat->setCurrentIndex(f.FrameGeshi < m_comboFrameFormat->count() ? f.FrameGeshi : -1);
    m_editId->SetStoredText(QString::fromStdString(f.strFrameId));
    m_editData->SetText(QString::fromStdString(f.strFrameData));
    const bool hexSend = f.FramDataHex != 0;
    m_checkIdAutoInc->setChecked(f.FramIdAutoInc != 0);
    m_checkHexSend->setChecked(hexSend);
    m_checkSaveRecv->setChecked(f.FramRecvSave != 0);
    // The stored period is unsigned; the window works with a signed period as the edit shows it.
    const int period = SendPeriodOf(f);
    ShowPeriod(period);

    window()->setWindowTitle(MainWindowTitle());
    m_editData->SetFilter(hexSend ? CEditHex::kFilterOn : 0);

    // Setting the check boxes and the period from code ran none of their handlers, so the
    // connection is given the values directly. For the same reason the logger is started further
    // down and not by the check box.
    m_connection->SetHexSend(hexSend);
    m_connection->SetIdAutoInc(f.FramIdAutoInc != 0);
    m_connection->SetPeriod(period);
    // The edits show the texts as the record holds them, however long.
    m_connection->Initialise(m_editId->text(), m_editData->Text());
    ApplyCommandStates(m_connection->Commands());

    if (f.FramRecvSave != 0)
        StartLogger();
    // The combo boxes and the hex check box changed silently, so the preview is built once more
    // when all the fields it reads are in place.
    UpdateSendPreview();
    m_initialising = false;
}

void CBrelvoDlg::LoadSidecarSettings(const QJsonObject& window)
{
    // The databases first: the filter's message names are looked up in them.
    const std::vector<DatabaseChoice> databases = DatabaseChoicesFromJson(window, ProjectFolder());
    // The call is skipped only when there is nothing to load and nothing loaded. An empty saved
    // list still goes through when databases are present, because it has to clear them.
    if (!databases.empty() || !m_databases->Files().empty())
        m_databases->SetChoices(databases);
    m_trace->ApplySettings(TraceViewSettings::FromJson(window));
    m_listPanel->FilterBar()->SetTexts(FilterTextsFromJson(window));
    m_sendList->LoadFrom(window);
    m_plots->SetNames(PlottedSignals::NamesFromJson(window));
}

void CBrelvoDlg::StoreSidecarSettings(QJsonObject& window, const QString& projectFile) const
{
    m_trace->Settings().WriteTo(window);
    WriteFilterTexts(m_listPanel->FilterBar()->Texts(), window);
    m_sendList->StoreTo(window);
    // The folder is that of the file being written, which may differ from the current project's
    // folder, for instance when saving elsewhere. An empty projectFile falls back to the current
    // project.
    WriteDatabaseChoices(m_databases->Choices(), window, ProjectFolder(projectFile));
    PlottedSignals::WriteNames(m_plots->Names(), window);
}

void CBrelvoDlg::ApplyCommandStates(const CommandStates& states)
{
    m_btnStart->setEnabled(states.start);
    m_btnStop->setEnabled(states.stop);
    m_btnSend->setEnabled(states.sendOnce);
    m_btnAutoSend->setEnabled(states.autoSend);
    // The connection supplies the label as source text, and it is looked up in the CConnection
    // context, not in this class's own. The temporary UTF-8 bytes live until the statement ends,
    // so the pointer is valid during the call.
    m_btnAutoSend->setText(QCoreApplication::translate("CConnection", states.autoSendLabel.toUtf8().constData()));
}

// Takes the check boxes and the period together, whichever of them changed. The handlers ignore
// the result and carry on, so clicking a check box while the period text is invalid shows the
// warning and still applies the click.
bool CBrelvoDlg::ExchangeFromControls()
{
    const bool hexSend = m_checkHexSend->isChecked();
    m_connection->SetHexSend(hexSend);
    m_connection->SetIdAutoInc(m_checkIdAutoInc->isChecked());
    bool ok = false;
    const int period = m_editPeriod->text().trimmed().toInt(&ok);
    // Both limits are allowed, and spaces around the number are dropped: " 50 " gives 50 and
    // 100000 passes, while an empty text, -1, 1.5 and 100001 bring up the warning.
    if (!ok || period < 0 || period > kPeriodMax) {
        // The period keeps its last valid value; the other controls were taken all the same.
        MessageBox::warning(this, tr("周期请输入一个介于 0 和 100000 之间的整数。"));
        return false;
    }
    m_connection->SetPeriod(period);
    return true;
}

void CBrelvoDlg::MarkModified()
{
    if (!m_initialising)
        Q_EMIT documentModified();
}

void CBrelvoDlg::StartLogger()
{
    // Asked at each start, so the log folder is that of the project open at that moment.
    const QString projectPath = m_projectPath ? m_projectPath() : QString();
    m_connection->StartLogging(ProjectFolderOf(projectPath).toStdString());
}

void CBrelvoDlg::ShowPeriod(int period)
{
    m_editPeriod->setText(QString::number(period));
}

void CBrelvoDlg::OnFrameTypeChanged()
{
    // The preview is refreshed before the exchange because the exchange may stop at a modal
    // warning; the line already shows the new choice while the message is open.
    UpdateSendPreview();
    ExchangeFromControls();
    if (m_comboFrameType->currentIndex() >= 0)
        Record().m_FrameCtrlData.FrameType = uint8_t(m_comboFrameType->currentIndex());
    m_connection->MarkSendDirty();
    MarkModified();
}

void CBrelvoDlg::OnFrameFormatChanged()
{
    UpdateSendPreview();
    ExchangeFromControls();
    if (m_comboFrameFormat->currentIndex() >= 0)
        Record().m_FrameCtrlData.FrameGeshi = uint8_t(m_comboFrameFormat->currentIndex());
    m_connection->MarkSendDirty();
    MarkModified();
}

void CBrelvoDlg::OnPeriodChanged()
{
    ExchangeFromControls();
    // The value comes from the connection and not from the edit, so a refused text stores the last
    // valid period. Typing 100001 passes through 100000, which is taken; the final digit is
    // refused and 100000 stays in the record.
    Record().m_FrameCtrlData.AutoSendTime = uint32_t(m_connection->Period());
    m_connection->MarkSendDirty();
    MarkModified();
}

void CBrelvoDlg::OnIdTextChanged()
{
    UpdateSendPreview();
    // The identifier is a working value: typing it does not make the document need saving.
    m_connection->SetIdText(m_editId->text());
}

void CBrelvoDlg::OnDataTextChanged()
{
    UpdateSendPreview();
    m_connection->SetDataText(m_editData->Text());
    MarkModified();
}

void CBrelvoDlg::OnHexSendClicked()
{
    UpdateSendPreview();
    ExchangeFromControls();
    m_connection->MarkSendDirty();
    const bool hexSend = m_checkHexSend->isChecked();
    m_editData->SetFilter(hexSend ? CEditHex::kFilterOn : 0);
    Record().m_FrameCtrlData.FramDataHex = hexSend ? 1 : 0;
    // The click moved the focus to the check box; giving it back lets the user go on typing under
    // the new filter.
    m_editData->setFocus(Qt::OtherFocusReason);
    MarkModified();
}

void CBrelvoDlg::OnIdAutoIncClicked()
{
    ExchangeFromControls();
    Record().m_FrameCtrlData.FramIdAutoInc = m_checkIdAutoInc->isChecked() ? 1 : 0;
    m_connection->MarkSendDirty();
    MarkModified();
}

void CBrelvoDlg::OnSaveRecvClicked()
{
    ExchangeFromControls();
    const bool save = m_checkSaveRecv->isChecked();
    Record().m_FrameCtrlData.FramRecvSave = save ? 1 : 0;
    m_connection->MarkSendDirty();
    MarkModified();
    // The choice takes effect at once: the running log is started or stopped here, and the stored
    // flag makes Initialise start it again when the window is next loaded.
    if (save)
        StartLogger();
    else
        m_connection->StopLogging();
}

void CBrelvoDlg::OnClearDataClicked()
{
    // Clearing existing text fires textChanged, so OnDataTextChanged passes the empty data to the
    // connection and refreshes the preview; neither is repeated here.
    m_editData->clear();
    m_editData->setFocus(Qt::OtherFocusReason);
    m_connection->MarkSendDirty();
    MarkModified();
}

// The edit is rewritten only when its text differs from the period, because setText would move the
// cursor even for an equal number.
void CBrelvoDlg::OnBatchModified()
{
    // Quick Set changed the period: the edit shows it, the document needs saving.
    if (m_editPeriod->text() != QString::number(m_connection->Period()))
        ShowPeriod(m_connection->Period());
    Q_EMIT documentModified();
}

void CBrelvoDlg::OpenSettings()
{
    CCommuSet dlg(this);
    dlg.Preset(Record().m_CommuCtrlData);
    connect(&dlg, &CCommuSet::settingsEdited, this, &CBrelvoDlg::documentModified);
    if (dlg.exec() != QDialog::Accepted)
        return;  // the record stays as it was
    dlg.ApplyTo(Record().m_CommuCtrlData);
    // Accepted settings are written to the window file right away, without waiting for a save. The
    // whole record goes out, so other edits already stored in it are written too. Without a path
    // the change stays in memory.
    const QString path = m_windowFilePath ? m_windowFilePath() : QString();
    if (!path.isEmpty())
        StoreSaveData(path, Record());  // a failed write is not reported
}

// Only keys that the focused control left unused arrive here. Accepting them keeps them from
// travelling on to the parent widgets.
void CBrelvoDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();  // Escape never closes or changes the window
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter that no control used presses the focused push button, else "手工发送".
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : m_btnSend;
        // A disabled button is not clicked, yet the key is still used up. Going through click runs
        // the same connections as the mouse does.
        if (target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

// The accessors from here on lend out controls that stay owned by this window's widget tree, so
// callers must not delete them or keep them longer than the window.
QPushButton* CBrelvoDlg::SettingsButton() const { return m_btnSettings; }
QPushButton* CBrelvoDlg::StartButton() const { return m_btnStart; }
QPushButton* CBrelvoDlg::StopButton() const { return m_btnStop; }
QPushButton* CBrelvoDlg::ExitButton() const { return m_btnExit; }
QPushButton* CBrelvoDlg::ClearListButton() const { return m_btnClearList; }
QPushButton* CBrelvoDlg::ClearDataButton() const { return m_btnClearData; }
QPushButton* CBrelvoDlg::SendButton() const { return m_btnSend; }
QPushButton* CBrelvoDlg::AutoSendButton() const { return m_btnAutoSend; }
QComboBox* CBrelvoDlg::FrameTypeCombo() const { return m_comboFrameType; }
QComboBox* CBrelvoDlg::FrameFormatCombo() const { return m_comboFrameFormat; }
QLineEdit* CBrelvoDlg::PeriodEdit() const { return m_editPeriod; }
CEditHexId* CBrelvoDlg::IdEdit() const { return m_editId; }
CEditHex* CBrelvoDlg::DataEdit() const { return m_editData; }
QCheckBox* CBrelvoDlg::IdAutoIncCheck() const { return m_checkIdAutoInc; }
QCheckBox* CBrelvoDlg::HexSendCheck() const { return m_checkHexSend; }
QCheckBox* CBrelvoDlg::SaveRecvCheck() const { return m_checkSaveRecv; }
QTableView* CBrelvoDlg::FrameList() const { return m_listFrames; }
FrameListModel* CBrelvoDlg::FrameModel() const { return m_model; }
FrameListPanel* CBrelvoDlg::ListPanel() const { return m_listPanel; }
SendPreviewLabel* CBrelvoDlg::SendPreviewLine() const { return m_sendPreview; }
