#pragma once
// Which buttons the toolbar shows and in what order: every known command once, each shown or
// hidden. Kept per user in the settings as a list of command ids in order, a hidden one written
// with a leading "-" ("57600", "-32873", ...).
#include <QList>
#include <QStringList>

struct ToolBarButton {
    int id = 0;
    bool visible = true;
    bool operator==(const ToolBarButton&) const = default;
};

class ToolBarLayout {
public:
    // Every command of ids shown, in that order.
    static QList<ToolBarButton> Default(const QList<int>& ids);

    static QStringList ToStrings(const QList<ToolBarButton>& buttons);
    // The stored list read against the commands there are now: unknown or repeated entries are
    // dropped, a known command missing from it (new in this version) is appended, shown.
    static QList<ToolBarButton> FromStrings(const QStringList& stored, const QList<int>& ids);

    // The shown commands, in order.
    static QList<int> VisibleIds(const QList<ToolBarButton>& buttons);

    // Moves the shown command id so that it stands before the shown command at visible position
    // beforeVisible (the number of shown commands: at the end). Hidden commands keep their
    // places among the others. False when id is not shown.
    static bool MoveVisible(QList<ToolBarButton>& buttons, int id, int beforeVisible);
    static bool SetVisible(QList<ToolBarButton>& buttons, int id, bool visible);

    // Settings key of the layout.
    static QString SettingsKey() { return QStringLiteral("ToolBar/Buttons"); }
};
