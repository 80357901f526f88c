/*
 * Builds the about box once and refreshes it each time it is shown. The constructor creates the
 * labels and fills in the link through SetWebAddress, which is also the way to change the address
 * later. ShowAbout sets the version text, renews the link and brings the window to the front. A
 * clicked link is handed to the desktop's browser by the dialog's own handler.
 */
#include "app/CAboutDlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/InterfaceLanguage.h"
#include "panes/Resources.h"

QString CAboutDlg::DefaultWebAddress() { return QStringLiteral("https://www.valmere.example/brelvo"); }

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_address(DefaultWebAddress())
{
    // Comes before the icon is loaded, because its pixmap is read from the program's built-in
    // resources.
    EnsureResources();
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Brelvo"));
    InterfaceLanguage::KeepTitle(this);
    setModal(false);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/brelvo.svg")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_version = new QLabel(QStringLiteral("Brelvo Version 1.0"), this);
    m_version->setObjectName(QStringLiteral("VersionText"));
    auto* notice = new QLabel(tr("CAN 转以太网转换器测试工具"), this);
    notice->setObjectName(QStringLiteral("NoticeText"));
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("WebLink"));
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off the label emits linkActivated instead of opening the link itself, which the
    // handler below depends on.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, [](const QString& link) {
        QDesktopServices::openUrl(QUrl(link));
    });
    // "OK" in every language: a button of our own, which Qt's translations leave alone.
    auto* buttons = new QDialogButtonBox(this);
    InterfaceLanguage::KeepText(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 3, 1);
    layout->addWidget(m_version, 0, 1);
    layout->addWidget(notice, 1, 1);
    layout->addWidget(m_link, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setHorizontalSpacing(16);
    // Needs m_link, so it cannot move above the creation of the label.
    SetWebAddress(m_address);
    setMinimumWidth(360);
}

// The address is escaped because the label shows rich text: an ampersand becomes &amp;, and a
// double quote cannot end the href early. Both %1 markers are replaced by the one arg call.
// m_address keeps the unescaped form.
void CAboutDlg::SetWebAddress(const QString& address)
{
    m_address = address;
    m_link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
}

void CAboutDlg::ShowAbout()
{
    m_version->setText(QStringLiteral("Brelvo Version 1.0.2.0"));
    SetWebAddress(m_address);
    show();
    // When the box is already open behind another window, show() alone changes nothing; these two
    // calls bring it forward and give it the focus.
    raise();
    activateWindow();
}
