/*
 * Asks for the folder and file format used to start recording everywhere at once, and remembers
 * both for the next time. The constructor fills the fields from the settings, and accept() writes
 * them back once the folder is known to exist. The format list mixes the capture formats with one
 * extra entry for decoded signals, so a caller should ask SignalCsv() first: Format() answers Csv
 * for that entry too.
 */
#include "app/BatchCaptureDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "app/OkCancelRow.h"
#include "signals/SignalCsv.h"

namespace {
const QString kFolderKey = QStringLiteral("Capture/BatchFolder");
const QString kFormatKey = QStringLiteral("Capture/BatchFormat");
// Shares the combo box data with the keys of the capture formats, so it must differ from all of
// them.
const QString kSignalCsvKey = QStringLiteral("signal-csv");
} // namespace

BatchCaptureDialog::BatchCaptureDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("全部开始记录"));
    const QSettings settings;
    m_folder = new QLineEdit(settings.value(kFolderKey, QDir::homePath()).toString(), this);
    m_browse = new QPushButton(tr("浏览…"), this);
    // Otherwise Enter in the folder field could press this button instead of OK.
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString folder
            = MessageBox::getExistingDirectory(this, tr("记录文件的文件夹"), m_folder->text());
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });
    m_format = new QComboBox(this);
    for (CaptureFormat format : kAllCaptureFormats)
        m_format->addItem(
            QString::fromUtf8(FormatInfo(format).label), QString::fromUtf8(FormatInfo(format).key));
    // Decoded signals of the windows that have a database, one file each.
    m_format->addItem(QString::fromUtf8(kSignalCsvLabel), kSignalCsvKey);
    // findData gives -1 when nothing is stored or the stored key is no longer offered; the first
    // format is then chosen.
    const int remembered = m_format->findData(settings.value(kFormatKey).toString());
    m_format->setCurrentIndex(remembered >= 0 ? remembered : 0);

    const OkCancelRow buttons = MakeOkCancelRow(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(tr("文件夹："), folderRow);
    form->addRow(tr("格式："), m_format);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    resize(480, sizeHint().height());
}

QString BatchCaptureDialog::Folder() const
{
    return m_folder->text().trimmed();
}

bool BatchCaptureDialog::SignalCsv() const
{
    return m_format->currentData().toString() == kSignalCsvKey;
}

CaptureFormat BatchCaptureDialog::Format() const
{
    if (SignalCsv())
        return CaptureFormat::Csv; // names the files ".csv"
    return FormatFromKey(m_format->currentData().toString().toStdString())
        .value_or(CaptureFormat::CandumpLog);
}

// Returning without QDialog::accept() keeps the dialog open for another try, with the settings
// unchanged.
void BatchCaptureDialog::accept()
{
    if (Folder().isEmpty() || !QFileInfo(Folder()).isDir()) {
        MessageBox::warning(this, tr("文件夹 %1 不存在。").arg(Folder()));
        return;
    }
    QSettings settings;
    settings.setValue(kFolderKey, Folder());
    settings.setValue(kFormatKey, m_format->currentData());
    QDialog::accept();
}
