#pragma once
// "全部开始记录": the folder every open window's capture file goes to and their one format (a
// capture format, or 信号 CSV for the windows with a database). The last choice is kept per user.
#include <QDialog>

#include "capture/CaptureFormat.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class BatchCaptureDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchCaptureDialog(QWidget* parent = nullptr);

    QString Folder() const;
    CaptureFormat Format() const; // Csv for signal CSV: the files' extension
    bool SignalCsv() const; // "信号 CSV" was chosen

    QLineEdit* FolderEdit() const { return m_folder; }
    QPushButton* BrowseButton() const { return m_browse; }
    QComboBox* FormatCombo() const { return m_format; } // kAllCaptureFormats' order, then 信号 CSV
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public Q_SLOTS:
    void accept() override; // refuses a folder that does not exist

private:
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_format = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
