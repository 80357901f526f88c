/*
 * Turns the current send texts into a one-line preview and paints the line amber when the preview
 * carries warnings. Show works everything out afresh on each call, so nothing of an earlier text
 * stays behind.
 */
#include "channel/SendPreviewLabel.h"

#include "channel/SendPreview.h"

namespace {
const QColor kAmber(0xFF, 0xD8, 0x70);
const QColor kAmberText(0x40, 0x2C, 0x00);
} // namespace

SendPreviewLabel::SendPreviewLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(4, 1, 4, 1);
    // A long reason wraps onto a second line instead of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void SendPreviewLabel::Show(
    const QString& idText, const QString& dataText, bool hexSend, bool extended, bool remote)
{
    const SendPreview preview = PreviewSend(idText, dataText, hexSend, extended, remote);
    setText(preview.Line());
    setToolTip(preview.Warns() ? preview.warnings.join(u'\n') : QString());
    m_warning = preview.Warns();
    // Starting from the parent's palette, not the label's own, sheds the amber of a previous
    // warning.
    QPalette p = parentWidget() ? parentWidget()->palette() : palette();
    if (m_warning) {
        p.setColor(QPalette::Window, kAmber);
        p.setColor(QPalette::WindowText, kAmberText);
    }
    setPalette(p);
    setAutoFillBackground(m_warning);
}
