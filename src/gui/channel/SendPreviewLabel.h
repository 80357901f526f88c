#pragma once
// The line beside the send edits that tells what the current texts will send
// ("→ ID 00007FF0 · 8+1 字节 · 2 帧"), amber with the reasons when the result is likely not what
// was meant.
#include <QLabel>

struct SendPreview;

class SendPreviewLabel : public QLabel {
    Q_OBJECT
public:
    explicit SendPreviewLabel(QWidget* parent = nullptr);

    void Show(const QString& idText, const QString& dataText, bool hexSend, bool extended, bool remote);
    bool IsWarning() const { return m_warning; }

private:
    bool m_warning = false;
};
