/*
 * Shows the window's WindowDatabases as table rows and turns the user's edits into calls on it.
 * The handlers don't write the rows themselves: the changed signal runs Fill, which rebuilds them
 * from Files(), puts the selection back and refreshes the problem list and the buttons. A row
 * number is therefore also an index into Files(), and CurrentRow checks the selected one against
 * that list. Adding, removing or re-encoding a file also emits edited; reloading doesn't.
 */
#include "signals/DatabasesDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "signals/WindowDatabases.h"

namespace {

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

const QColor kProblemColor(0xC0, 0x00, 0x00);

// The reader's text in the window's language: its kind of problem translated, the detail (a name
// or text from the file) as it stands.
QString ProblemText(const DbcProblem& problem)
{
    QString text = Text(problem.text);
    if (problem.kind) {
        const QString kind = QString::fromUtf8(problem.kind);
        // Only the leading kind is translated: with the kind "Bad number" and the text "Bad
        // number: 1x", the ": 1x" stays. A text that doesn't begin with its kind is left whole.
        if (text.startsWith(kind))
            text.replace(0, kind.size(), QCoreApplication::translate("DbcProblem", problem.kind));
    }
    // The line number goes in first and the file's text last, so a "%1" inside that text is not
    // taken for a placeholder.
    return DatabasesDialog::tr("第 %1 行: %2").arg(problem.line).arg(text);
}

} // namespace

DatabasesDialog::DatabasesDialog(WindowDatabases& databases, const QString& windowName, QWidget* parent)
    : QDialog(parent)
    , m_databases(databases)
{
    setWindowTitle(tr("数据库 - %1").arg(windowName));
    m_table = new QTableWidget(0, kColumnCount, this);
    m_table->setHorizontalHeaderLabels({ tr("文件"), tr("文字编码"), tr("内容"), tr("问题") });
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(kFile, QHeaderView::Stretch);
    for (int c = kEncoding; c < kColumnCount; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);

    m_problems = new QPlainTextEdit(this);
    m_problems->setReadOnly(true);
    m_problems->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_problems->setPlaceholderText(tr("选中一个文件，这里列出无法读取的行"));

    m_add = new QPushButton(tr("添加…"), this);
    m_remove = new QPushButton(tr("移除"), this);
    m_reload = new QPushButton(tr("重新载入"), this);
    m_reload->setToolTip(tr("再读一次选中的文件（文件在磁盘上改变时也会自动重新载入）"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of these and,
    // say, remove the selected file.
    for (QPushButton* b : { m_add, m_remove, m_reload })
        b->setAutoDefault(false);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_reload);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("按顺序查找：第一个认识帧的数据库解码它。"), this));
    layout->addWidget(m_table, 2);
    layout->addWidget(new QLabel(tr("问题："), this));
    layout->addWidget(m_problems, 1);
    layout->addLayout(buttons);
    resize(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 110, fontMetrics().height() * 26);

    connect(m_add, &QPushButton::clicked, this, &DatabasesDialog::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (CurrentRow() < 0)
            return;
        m_databases.Remove(size_t(CurrentRow()));
        Q_EMIT edited();
    });
    connect(m_reload, &QPushButton::clicked, this, [this] {
        if (CurrentRow() >= 0)
            m_databases.Reload(size_t(CurrentRow()));
    });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] {
        ShowProblems();
        UpdateButtons();
    });
    connect(&m_databases, &WindowDatabases::changed, this, &DatabasesDialog::Fill);
    // windowName is captured as a copy, because the constructor's reference may be gone by the
    // time the language changes.
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, [this, windowName] {
        setWindowTitle(tr("数据库 - %1").arg(windowName));
        m_table->setHorizontalHeaderLabels({ tr("文件"), tr("文字编码"), tr("内容"), tr("问题") });
        Fill();
    });
    Fill();
}

QComboBox* DatabasesDialog::EncodingCombo(int row) const
{
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, kEncoding));
}

int DatabasesDialog::CurrentRow() const
{
    // Table and list can differ until Fill has finished: with two files left and row 2 still
    // current this gives -1, which the callers test for before indexing.
    const int row = m_table->currentRow();
    return row >= 0 && size_t(row) < m_databases.Files().size() ? row : -1;
}

void DatabasesDialog::Fill()
{
    const std::vector<DatabaseFile>& files = m_databases.Files();
    // Taken before setRowCount, which can move the current cell when it drops rows.
    const int current = m_table->currentRow();
    m_table->setRowCount(int(files.size()));
    for (int row = 0; row < int(files.size()); ++row) {
        const DatabaseFile& file = files[size_t(row)];
        auto* path = new QTableWidgetItem(QDir::toNativeSeparators(file.path));
        path->setToolTip(path->text());
        m_table->setItem(row, kFile, path);

        auto* encoding = new QComboBox(m_table);
        encoding->addItem(tr("自动 (UTF-8/Windows-1252)"), int(DbcEncoding::kAuto));
        encoding->addItem(QStringLiteral("GBK"), int(DbcEncoding::kGbk));
        encoding->setCurrentIndex(file.encoding == DbcEncoding::kGbk ? 1 : 0);
        // activated comes only from the user's choice, so setCurrentIndex above doesn't write the
        // encoding back. The captured row holds until the next Fill, which gives the row a new
        // combo box.
        connect(encoding, &QComboBox::activated, this, [this, encoding, row] {
            m_databases.SetEncoding(size_t(row), DbcEncoding(encoding->currentData().toInt()));
            Q_EMIT edited();
        });
        m_table->setCellWidget(row, kEncoding, encoding);

        QString content;
        QString problems;
        if (!file.error.empty()) {
            problems = tr("无法读取");
        } else if (file.database) {
            content = tr("%1 个报文，%2 个信号").arg(file.database->Messages().size()).arg(file.database->SignalCount());
            problems = file.problemCount == 0 ? tr("无") : tr("%1 行").arg(file.problemCount);
        }
        m_table->setItem(row, kContent, new QTableWidgetItem(content));
        auto* problemItem = new QTableWidgetItem(problems);
        if (!file.error.empty() || file.problemCount != 0)
            problemItem->setForeground(kProblemColor);
        m_table->setItem(row, kProblems, problemItem);
    }
    // Keeps the row number, not the file: after removing the last of three, 2 is clamped to 1;
    // with no current row before, -1 becomes 0 and the first file is selected. An empty list has
    // no valid range for clamp, hence the test.
    if (!files.empty())
        m_table->setCurrentCell(std::clamp(current, 0, int(files.size()) - 1), kFile);
    // Called directly as well, since setCurrentCell emits nothing when the cell was already
    // current, though the file behind it may have changed.
    ShowProblems();
    UpdateButtons();
}

void DatabasesDialog::ShowProblems()
{
    const int row = CurrentRow();
    if (row < 0) {
        m_problems->clear();
        return;
    }
    const DatabaseFile& file = m_databases.Files()[size_t(row)];
    QStringList lines;
    if (!file.error.empty())
        lines << tr("无法读取：%1").arg(Text(file.error));
    for (const DbcProblem& problem : file.problems)
        lines << ProblemText(problem);
    // problemCount can exceed the entries kept in problems: 250 counted and 100 kept adds a line
    // saying that only the first 100 of 250 are listed.
    if (file.problemCount > file.problems.size())
        lines << tr("…… 共 %1 行有问题，只列出前 %2 行").arg(file.problemCount).arg(file.problems.size());
    if (lines.isEmpty())
        lines << tr("每一行都已读取。");
    m_problems->setPlainText(lines.join(u'\n'));
}

void DatabasesDialog::UpdateButtons()
{
    const bool selected = CurrentRow() >= 0;
    m_remove->setEnabled(selected);
    m_reload->setEnabled(selected);
}

void DatabasesDialog::OnAdd()
{
    QSettings settings;
    // A remembered folder wins over m_startFolder; the home folder is used when neither is set.
    const QString start = settings.value(LastFolderKey(), m_startFolder.isEmpty() ? QDir::homePath() : m_startFolder).toString();
    const QString path = MessageBox::getOpenFileName(
        this, tr("添加数据库"), start, tr("DBC 数据库 (*.dbc);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    settings.setValue(LastFolderKey(), QFileInfo(absolute).absolutePath());
    const std::vector<DatabaseFile>& files = m_databases.Files();
    for (size_t i = 0; i < files.size(); ++i) {
        // Compares the absolute paths as text; a file already listed is selected and reported,
        // with no second entry and no edited signal.
        if (files[i].path == absolute) {
            m_table->setCurrentCell(int(i), kFile);
            MessageBox::information(this, tr("“%1”已在列表中。").arg(QDir::toNativeSeparators(absolute)));
            return;
        }
    }
    m_databases.Add({ absolute, DbcEncoding::kAuto });
    // The new file's row exists only once changed has run Fill, so this relies on Add emitting it
    // before returning.
    m_table->setCurrentCell(m_table->rowCount() - 1, kFile);
    Q_EMIT edited();
}
