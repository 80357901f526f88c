#pragma once
// The translator of the whole program, installed once: it answers Brelvo's texts from
// brelvo_en.qm in English and Qt's own texts from qtbase_zh_CN.qm in Chinese, and remembers for
// every text it hands out which context and source text it came from. On a language change its
// event filter (on the application) looks each widget's texts up in that memory and puts in the
// new language's text; texts it never handed out (user data, names, numbers) stay as they are.
#include <QHash>
#include <QMutex>
#include <QTranslator>
#include <memory>

class TextRetranslator : public QTranslator {
public:
    // A property: the texts of an object that has it, or whose owner has it, are left alone.
    static constexpr const char* kKeepText = "brelvoKeepText";
    static constexpr const char* kKeepTitle = "brelvoKeepTitle"; // only the window title stays

    explicit TextRetranslator(QObject* parent = nullptr);
    ~TextRetranslator() override;

    // english: answer from brelvo_en.qm; else from Qt's Chinese. Returns false when a file is
    // missing (the other language still works).
    bool LoadEnglish();
    bool LoadQtChinese();
    bool HasQtChinese() const { return m_hasQtChinese; }
    void SetEnglish(bool english) { m_english = english; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
        int n = -1) const override;
    bool isEmpty() const override { return false; }

    // Re-translates the texts of one object (a widget and its own actions, or an action).
    void Retranslate(QObject* object) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    struct Source {
        QByteArray context;
        QByteArray text;
        QByteArray disambiguation;
    };

private:
    // The source of a shown text, preferring a context named after the object or one of its
    // owners when two sources read the same. False: not a text this translator handed out.
    bool FindSource(const QObject* object, const QString& shown, Source* source) const;
    // Whether the object's text named key was put in by the last switch and is still shown.
    static bool HasStoredSource(const QObject* object, const char* key, const QString& shown);
    // Translates one text of an object; key names it among the object's texts.
    QString RetranslateText(QObject* object, const char* key, const QString& shown) const;

    std::unique_ptr<QTranslator> m_english_qm;
    std::unique_ptr<QTranslator> m_qtChinese;
    bool m_hasQtChinese = false;
    bool m_english = false;
    mutable QMutex m_mutex;
    mutable QHash<QString, QList<Source>> m_sources; // shown text -> where it came from
};
