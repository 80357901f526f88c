#pragma once
// The interface language, Chinese or English, switched at run time without a restart.
//
// The source texts are Chinese, so Chinese needs no file of ours; it loads Qt's own Chinese
// texts so standard buttons, file dialogs and edit menus read "确定/取消" too. English loads
// brelvo_en.qm (built from res/translations/brelvo_en.ts) and none of Qt's Chinese.
//
// A switch re-installs the translator, so Qt sends every widget a LanguageChange event. A widget
// text set with tr() is re-translated then without a retranslate function per class: the
// translator remembers which source text each translation came from (TextRetranslator), and an
// application event filter puts the new language's text into labels, buttons, actions, menus,
// group boxes, tabs, combo box items, tool tips and window titles. Texts built with arguments
// ("%1") are rebuilt by their owners on changed(); models re-send their headers on changed().
#include <QObject>
#include <QString>

class QAbstractItemModel;
class TextRetranslator;

class InterfaceLanguage : public QObject {
    Q_OBJECT
public:
    enum class Id { Chinese, English };

    static InterfaceLanguage& Instance();

    static QString Code(Id id); // "zh" / "en"
    static bool FromCode(const QString& code, Id* id); // false: not "zh" or "en"
    // The language to start in: the command line's "zh"/"en" wins, else the user's last choice,
    // else Chinese.
    static Id StartLanguage(const QString& commandLineCode);
    static Id Remembered();
    static void Remember(Id id); // per user, in the application's settings

    Id Current() const { return m_current; }
    // Installs the language's translations. Widgets re-translate at once (the LanguageChange
    // events are delivered before this returns); then changed() is emitted.
    void Apply(Id id);
    // Whether Qt's own Chinese texts (qtbase_zh_CN.qm) were found; false on a machine without
    // qt6-translations-l10n, where standard buttons stay English.
    bool HasQtChinese() const;
    // A model whose headers and cells are translated when asked for: on a switch it announces
    // that all of them changed, so the views fetch them in the new language.
    static void FollowLanguage(QAbstractItemModel* model);
    // Marks an object (and everything it owns) whose texts stay as they are in every language,
    // such as the English texts "Ready" and "Standard": a translation that happens to read the
    // same ("就绪" is "Ready" too) must not turn them Chinese.
    static void KeepText(QObject* object);
    // Only the window title stays ("About Brelvo"); the window's other texts follow the language.
    static void KeepTitle(QObject* window);

Q_SIGNALS:
    void changed();

private:
    InterfaceLanguage();
    ~InterfaceLanguage() override;

    TextRetranslator* m_retranslator = nullptr;
    Id m_current = Id::Chinese;
    bool m_applied = false;
};
