#pragma once
// The about box: the program's name and version, a notice line and a link to the maker's web
// site. One modeless dialog for the program's lifetime, created hidden and shown by each About
// command; OK and the close box only hide it.
#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static QString DefaultWebAddress();

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The address the link opens; its text is the address itself.
    void SetWebAddress(const QString& address);
    QString WebAddress() const { return m_address; }

    // The About command: sets the version text and the link, then shows the box (again).
    void ShowAbout();

    QLabel* VersionLabel() const { return m_version; }
    QLabel* LinkLabel() const { return m_link; }

private:
    QLabel* m_version = nullptr;
    QLabel* m_link = nullptr;
    QString m_address;
};
