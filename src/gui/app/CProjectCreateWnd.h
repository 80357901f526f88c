#pragma once
// The new-project dialog: a location folder and a project name. OK is refused while either is
// empty (a name of blanks counts as empty), while the name holds "/" or "\", or while something
// already exists at location/name. The location accepted last is remembered per user and offered
// the next time.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class CProjectCreateWnd : public QDialog {
    Q_OBJECT
public:
    explicit CProjectCreateWnd(QWidget* parent = nullptr);

    // The texts accepted by OK.
    QString GetLocation() const { return m_strLocation; }
    QString GetName() const { return m_strName; }

    // The controls, for tests.
    QLineEdit* LocationEdit() const { return m_location; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // location + "/" + name, the folder the project lives in.
    static QString ProjectFolder(const QString& location, const QString& name);
    // Settings key of the remembered location.
    static QString LocationKey() { return QStringLiteral("Settings/NewProjectLocation"); }

public Q_SLOTS:
    void accept() override;  // OK: validates, stays open on a refusal

private:
    void OnBrowse();

    QLineEdit* m_location = nullptr;  // 1031
    QLineEdit* m_name = nullptr;      // 1032
    QPushButton* m_browse = nullptr;  // 1033
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_strLocation;
    QString m_strName;
};
