#include "channel/IpAddressEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <memory>

namespace {
// An address pasted whole or in part: "192.168.1.10", "10.0.", " 7.8 ".
const QRegularExpression kDottedText(
    QRegularExpression::anchoredPattern(QStringLiteral("\\s*[0-9]{0,3}(\\.[0-9]{0,3}){1,3}\\s*")));
}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setMaxLength(3);
        field->setValidator(validator);
        field->setAlignment(Qt::AlignCenter);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->setText(QStringLiteral("0"));
        field->installEventFilter(this);
        m_fields[size_t(i)] = field;
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        layout->addWidget(field, 1);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnEdited(i, text); });
    }
    setFocusProxy(m_fields[0]);
}

void IpAddressEdit::SetAddress(const Octets& octets)
{
    for (int i = 0; i < 4; ++i)
        m_fields[size_t(i)]->setText(QString::number(octets[size_t(i)]));
}

IpAddressEdit::Octets IpAddressEdit::Address() const
{
    Octets octets{};
    for (int i = 0; i < 4; ++i)
        octets[size_t(i)] = uint8_t(FieldValue(i));
    return octets;
}

int IpAddressEdit::FieldValue(int index) const
{
    bool ok = false;
    const int value = m_fields[size_t(index)]->text().toInt(&ok);
    return ok ? qBound(0, value, 255) : 0;
}

int IpAddressEdit::IndexOf(const QObject* field) const
{
    for (int i = 0; i < 4; ++i) {
        if (m_fields[size_t(i)] == field)
            return i;
    }
    return -1;
}

void IpAddressEdit::MoveTo(int index)
{
    m_fields[size_t(index)]->setFocus(Qt::OtherFocusReason);
    m_fields[size_t(index)]->selectAll();
}

void IpAddressEdit::OnEdited(int index, const QString& text)
{
    m_advancedTo = -1;
    QLineEdit* field = m_fields[size_t(index)];
    if (text.toInt() > 255)
        field->setText(QStringLiteral("255"));  // an octet cannot exceed 255
    // Three digits fill a field: go on to the next one.
    if (text.size() == 3 && index < 3) {
        MoveTo(index + 1);
        m_advancedTo = index + 1;
    }
    Q_EMIT fieldChanged(index, FieldValue(index));
}

bool IpAddressEdit::PasteAddress(int index, const QString& text)
{
    if (!kDottedText.match(text).hasMatch())
        return false;
    Spread(index, text);
    return true;
}

void IpAddressEdit::Spread(int index, const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // A whole address is the address, whichever field it was pasted into.
    const int first = parts.size() == 4 ? 0 : index;
    int last = first;
    for (int k = 0; k < parts.size() && first + k < 4; ++k) {
        last = first + k;
        const int value = qMin(parts[k].toInt(), 255);
        m_fields[size_t(last)]->setText(parts[k].isEmpty() ? QString() : QString::number(value));
    }
    for (int i = first; i <= last; ++i)
        Q_EMIT fieldChanged(i, FieldValue(i));
    MoveTo(last);
    m_fields[size_t(last)]->deselect();
    m_fields[size_t(last)]->end(false);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = IndexOf(watched);
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An address pasted into a field goes into all of them; the field alone would refuse it.
        if (key->matches(QKeySequence::Paste) && PasteAddress(index, QGuiApplication::clipboard()->text()))
            return true;
        // A full stop or Tab ends the octet. Right after a third digit moved on, the octet has
        // ended already: the key must not move past the field just reached. Otherwise a full stop
        // moves to the next field, and Tab goes on as the window's focus chain takes it (field to
        // field, then on to the next control).
        const bool justAdvanced = m_advancedTo == index;
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && justAdvanced) {
            m_advancedTo = -1;
            return true;
        }
        if (key->key() == Qt::Key_Period) {
            m_advancedTo = -1;
            if (!justAdvanced && index < 3)
                MoveTo(index + 1);
            return true;  // no full stops inside a field
        }
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            m_advancedTo = -1;
    }
    if (index >= 0 && event->type() == QEvent::FocusOut && index == m_advancedTo)
        m_advancedTo = -1;  // left before a key was typed in it
    if (index >= 0 && event->type() == QEvent::ContextMenu) {
        // The field's own menu, with its Paste taking a whole address too.
        QLineEdit* field = m_fields[size_t(index)];
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, field, [this, index, field] {
                if (!PasteAddress(index, QGuiApplication::clipboard()->text()))
                    field->paste();
            });
        }
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (index >= 0 && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData()->hasText() && PasteAddress(index, drop->mimeData()->text())) {
            drop->acceptProposedAction();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
