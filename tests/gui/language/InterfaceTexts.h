#pragma once
// Collects every text a person can see on a window and everything it owns: window titles, labels,
// buttons, group boxes, tabs, combo box items, edits' placeholders, tool tips, actions (menus and
// toolbars) and the headers and cells of item views. Each text comes with where it was found, so
// a failure names the widget.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace interface_texts {

inline QString Where(const QObject* o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty())
        name += QLatin1Char('#') + o->objectName();
    return name;
}

inline void AddAction(QStringList& out, const QAction* a, const QString& where)
{
    const QString at = where + QStringLiteral(" action ") + a->objectName();
    for (const auto& [what, text] :
        { std::pair { "text", a->text() }, std::pair { "iconText", a->iconText() },
            std::pair { "toolTip", a->toolTip() }, std::pair { "statusTip", a->statusTip() } }) {
        if (!text.isEmpty())
            out << at + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(": ") + text;
    }
}

inline void AddModel(QStringList& out, const QAbstractItemModel* model, const QString& where)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        for (int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) }) {
            const QString text = model->headerData(c, Qt::Horizontal, role).toString();
            if (!text.isEmpty())
                out << where + QStringLiteral(" header %1/%2: ").arg(c).arg(role) + text;
        }
    }
    // The first rows are enough: a cell's text comes from the same code in every row.
    for (int r = 0; r < std::min(model->rowCount(), 4); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                out << where + QStringLiteral(" cell %1,%2: ").arg(r).arg(c) + text;
        }
    }
}

inline void AddWidget(QStringList& out, const QWidget* w)
{
    const QString at = Where(w);
    auto add = [&](const char* what, const QString& text) {
        if (!text.isEmpty())
            out << at + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(": ") + text;
    };
    if (w->isWindow())
        add("windowTitle", w->windowTitle());
    add("toolTip", w->toolTip());
    if (auto* label = qobject_cast<const QLabel*>(w))
        add("text", label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        add("text", button->text());
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        add("title", box->title());
    if (auto* menu = qobject_cast<const QMenu*>(w))
        add("title", menu->title());
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        add("placeholder", edit->placeholderText());
    if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            add("tab", tabs->tabText(i));
            add("tabToolTip", tabs->tabToolTip(i));
        }
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            add("item", combo->itemText(i));
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()
        && !qobject_cast<const QHeaderView*>(w) && !qobject_cast<const QComboBox*>(w->parent()))
        AddModel(out, view->model(), at);
    for (const QAction* action : w->actions())
        AddAction(out, action, at);
}

// Whether w shows what did not fit its menu bar or toolbar: how much overflows depends on the
// window's width and the texts' lengths, not on whether they are translated.
inline bool InOverflow(const QWidget* w)
{
    if (qobject_cast<const QMenu*>(w) && qobject_cast<const QMenuBar*>(w->parent()))
        return true; // the menu bar's own menu of the titles that did not fit
    for (const QObject* o = w; o != nullptr; o = o->parent()) {
        if (o->objectName() == QLatin1String("qt_menubar_ext_button")
            || o->objectName() == QLatin1String("qt_toolbar_ext_button"))
            return true;
    }
    return false;
}

// The texts of root and of every widget it owns (menus, dialogs and panes included).
inline QStringList Collect(const QWidget* root)
{
    QStringList out;
    AddWidget(out, root);
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!InOverflow(w))
            AddWidget(out, w);
    }
    return out;
}

inline bool HasChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// The texts with Chinese in them, less the language menu, which reads "语言 / Language" and
// names Chinese "中文" in every language so either can be found.
inline QStringList ChineseTexts(const QStringList& texts)
{
    QStringList chinese;
    for (const QString& t : texts) {
        if (t.endsWith(QStringLiteral(": 语言 / Language")) || t.endsWith(QStringLiteral(": 中文")))
            continue;
        if (HasChinese(t))
            chinese << t;
    }
    return chinese;
}

// The entries where two collections differ, side by side; empty when they are equal.
inline QString Differences(const QStringList& actual, const QStringList& expected)
{
    QStringList out;
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        if (a != e)
            out << QStringLiteral("  is     %1\n  wanted %2").arg(a, e);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace interface_texts
