/*
 * Looks for a frame among the rows the list model holds and makes the hit the view's current row.
 * The typed text is parsed into a FrameFilter, the model's FindRow walks its rows with it, and the
 * label shows the row number or what went wrong. The bar stores no search position: each search
 * starts from the view's current row, so repeating it moves on, and clicking another row changes
 * where it resumes.
 */
#include "channel/FrameFindBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "channel/FrameListModel.h"
#include "trace/FrameFilter.h"

FrameFindBar::FrameFindBar(FrameListModel* model, QTableView* view, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(view)
{
    m_mode = new QComboBox(this);
    m_mode->addItems({ tr("帧ID"), tr("数据") });
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 22);
    // The filter sees Enter and Escape before the edit does, so they can be handled here and kept
    // from going further.
    m_edit->installEventFilter(this);
    auto button = [this](const char* text) {
        auto* b = new QPushButton(tr(text), this);
        b->setAutoDefault(false);
        return b;
    };
    m_previous = button(QT_TR_NOOP("上一个"));
    m_next = button(QT_TR_NOOP("下一个"));
    m_close = button(QT_TR_NOOP("关闭"));
    m_result = new QLabel(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("查找："), this));
    row->addWidget(m_mode);
    row->addWidget(m_edit, 1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_result, 1);
    row->addWidget(m_close);

    connect(m_next, &QPushButton::clicked, this, [this] { Find(true); });
    connect(m_previous, &QPushButton::clicked, this, [this] { Find(false); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    // A result belongs to the text and mode it was found with, so a change of either clears it.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { ShowResult(QString(), false); });
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        ShowResult(QString(), false);
        ShowPlaceholder();
    });
    // The combo box got its items before the signal was connected, so the first placeholder is set
    // by hand.
    ShowPlaceholder();
}

void FrameFindBar::ShowPlaceholder()
{
    m_edit->setPlaceholderText(m_mode->currentIndex() == kData
            ? tr("数据字节，如 11 22")
            : tr("帧ID，如 18FF0102 或 100-1FF"));
}

void FrameFindBar::Open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

bool FrameFindBar::Find(bool forward)
{
    // Only one criterion is filled in, according to the mode; the other stays at its default and
    // does not narrow the search.
    FrameFilter query;
    const QString text = m_edit->text();
    if (m_mode->currentIndex() == kData) {
        DataBytesResult bytes = ParseDataBytes(text);
        if (!bytes.Ok()) {
            ShowResult(bytes.error, true);
            return false;
        }
        query.dataContains = std::move(bytes.bytes);
    } else {
        IdentifierListResult ids = ParseIdentifierList(text);
        if (!ids.Ok()) {
            ShowResult(ids.error, true);
            return false;
        }
        query.identifiers = std::move(ids.terms);
    }
    // Text that parses without error can still give no criterion; it gets a plain prompt rather
    // than a red error.
    if (!query.IsActive()) {
        ShowResult(tr("请输入要查找的内容"), false);
        return false;
    }
    const QModelIndex current = m_view->currentIndex();
    // With no current row, -1 makes the search begin at the first row, or at the last when going
    // back.
    const int row = m_model->FindRow(query, current.isValid() ? current.row() : -1, forward);
    if (row < 0) {
        ShowResult(tr("未找到"), true);
        return false;
    }
    const QModelIndex found = m_model->index(row, 0);
    m_view->selectionModel()->setCurrentIndex(
        found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(found, QAbstractItemView::PositionAtCenter);
    ShowResult(tr("第 %1 行").arg(row + 1), false);
    Q_EMIT rowFound(row);
    return true;
}

void FrameFindBar::ShowResult(const QString& text, bool bad)
{
    // Starting from the bar's own palette drops the red of an earlier failure.
    QPalette p = palette();
    if (bad)
        p.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    m_result->setPalette(p);
    m_result->setText(text);
}

bool FrameFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns the direction round: plain Enter calls Find(true), Shift+Enter
            // Find(false).
            Find(!(key->modifiers() & Qt::ShiftModifier));
            return true; // not the window's "send once"
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            m_view->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrameFindBar::keyPressEvent(QKeyEvent* event)
{
    // Enter in the bar's controls never reaches the window, where it would send a frame.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An accepted key event is not passed on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
