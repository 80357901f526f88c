#pragma once
// The new-window dialog: one file name, proposed by the caller. OK turns the name into a window
// file name (ending in ".show") and refuses an empty or blank name, a name that is not a plain
// file name, and a name some node of the project already carries; then the caller's own check
// (a file already on disk, a window already open) has the last word.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "persist/TreeNodeData.h"

class QLineEdit;
class QPushButton;

class CCreateNewFile : public QDialog {
    Q_OBJECT
public:
    // nodes: the project being edited (not owned, must outlive the dialog); proposed: UTF-8 name.
    CCreateNewFile(const std::vector<TreeNodeData>* nodes, const std::string& proposed,
                   QWidget* parent = nullptr);

    // The accepted name, always ending in ".show" (the proposal until OK succeeds).
    QString GetFileName() const { return m_strFileName; }

    QLineEdit* NameEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // "abc" -> "abc.show", "abc.show" unchanged, "abc.txt" -> "abc.txt.show",
    // "abc.SHOW" -> "abc.SHOW.show": ".show" is appended unless the text after the last "." is
    // exactly "show".
    static std::string WithShowExtension(const std::string& typed);
    // Why the typed name cannot be a window's name (the message shown), or empty when it can:
    // a name that is empty or only blanks, that holds "/", "\" or NUL, or that is "." / "..".
    static QString NameRefusal(const QString& typed);

    // Called with the accepted name (with ".show") once the dialog's own checks pass; false keeps
    // the dialog open (the check has told the user why).
    void SetNameCheck(std::function<bool(const QString& name)> check) { m_check = std::move(check); }

public Q_SLOTS:
    void accept() override;

private:
    const std::vector<TreeNodeData>* m_pNodes;
    std::function<bool(const QString&)> m_check;
    QString m_strFileName;
    QLineEdit* m_edit = nullptr;  // 1053
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
