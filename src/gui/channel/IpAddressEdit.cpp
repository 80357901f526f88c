#include "channel/IpAddressEdit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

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
        connect(field, &QLineEdit::textEdited, this, [this, i, field](const QString& text) {
            if (text.toInt() > 255)
                field->setText(QStringLiteral("255"));  // an octet cannot exceed 255
            // Three digits fill a field: go on to the next one.
            if (text.size() == 3 && i < 3) {
                m_fields[size_t(i + 1)]->setFocus(Qt::OtherFocusReason);
                m_fields[size_t(i + 1)]->selectAll();
            }
            Q_EMIT fieldChanged(i, FieldValue(i));
        });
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

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Period) {
            for (int i = 0; i < 3; ++i) {
                if (watched == m_fields[size_t(i)]) {
                    m_fields[size_t(i + 1)]->setFocus(Qt::OtherFocusReason);
                    m_fields[size_t(i + 1)]->selectAll();
                    return true;
                }
            }
            return true;  // no full stops inside a field
        }
    }
    return QWidget::eventFilter(watched, event);
}
