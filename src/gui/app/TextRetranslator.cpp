/*
 * Answers translation look-ups and remembers which source each of Brelvo's own texts came from, so
 * that texts already on screen can be turned into another language. translate fills m_sources
 * under a mutex; on a LanguageChange event eventFilter calls Retranslate, which passes the texts
 * of a widget or action through RetranslateText. That finds the source, translates it again and
 * stores it on the object for the next switch. The language must be set before the events arrive,
 * since the new texts are asked for during their delivery.
 */
#include "app/TextRetranslator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

namespace {
// Qt's own classes start with 'Q'; Brelvo's never do. Qt's widgets re-translate their own texts.
bool IsBrelvoContext(const char* context)
{
    // An empty context also counts as Brelvo's; null must be ruled out by the caller.
    return context[0] != 'Q';
}

const char* OrNull(const QByteArray& text)
{
    // Source keeps a missing disambiguation as an empty array, and this turns it back into null.
    // The pointer is valid only as long as the array is.
    return text.isEmpty() ? nullptr : text.constData();
}

// An action's icon text and tool tip, when not set, are its text without "..." and '&'; such a
// derived text follows the text by itself and must not be set from a look-up.
QString DerivedFromText(const QString& text)
{
    // "Save && E&xit..." becomes "Save & Exit": the dots go first, then one '&' at each place.
    QString s = text;
    s.remove(QStringLiteral("..."));
    s.remove(QChar(0x2026));
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&'))
            s.remove(i, 1); // "&&" keeps the second
    }
    return s.trimmed();
}
// A combo box keeps the size its first items asked for, so the longer words of another language
// would be cut ("Standa"). Its own measure cannot be renewed without building its popup, so the
// items are measured here the way the box measures them, and it is given at least that width.
void FitToItems(QComboBox* combo)
{
    if (combo->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon)
        return; // sized by a number of characters, not by its items
    const QFontMetrics metrics = combo->fontMetrics();
    int textWidth = 0;
    for (int i = 0; i < combo->count(); ++i) {
        // An icon takes its width and a gap of 4, so a 16 pixel icon adds 20 to its item.
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
        textWidth = std::max(textWidth, metrics.boundingRect(combo->itemText(i)).width() + icon);
    }
    QStyleOptionComboBox option;
    // The style works out frame and arrow from these fields, so they must match the real box or
    // the width comes out wrong.
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    option.currentText = combo->currentText();
    const QSize contents(textWidth, std::max(metrics.height(), 14) + 2);
    // This replaces the minimum of an earlier switch, so the box may become narrower again when
    // the new texts are shorter.
    combo->setMinimumWidth(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width());
}
} // namespace

TextRetranslator::TextRetranslator(QObject* parent)
    : QTranslator(parent)
    , m_english_qm(std::make_unique<QTranslator>())
    , m_qtChinese(std::make_unique<QTranslator>())
{
}

TextRetranslator::~TextRetranslator() = default;

bool TextRetranslator::LoadEnglish()
{
    // If the load fails, English look-ups find nothing and the Chinese source texts are shown.
    return m_english_qm->load(QStringLiteral(":/i18n/brelvo_en.qm"));
}

bool TextRetranslator::LoadQtChinese()
{
    // Without the file, translate leaves Qt's texts to Qt, which then shows its built-in English.
    m_hasQtChinese = m_qtChinese->load(
        QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return m_hasQtChinese;
}

QString TextRetranslator::translate(
    const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    if (context == nullptr || sourceText == nullptr)
        return {};
    // An empty result tells Qt that this translator has no text, so in English Qt's own source
    // texts are shown.
    if (!IsBrelvoContext(context))
        return !m_english && m_hasQtChinese ? m_qtChinese->translate(context, sourceText, disambiguation, n)
                                            : QString();
    const QString result
        = m_english ? m_english_qm->translate(context, sourceText, disambiguation, n) : QString();
    // With a count, Qt puts the number in for %n after this returns, so the text on screen would
    // not match the one recorded here; only texts without a count are remembered.
    if (n < 0) {
        // The key is what the user sees: in Chinese, or when no translation is found, that is the
        // source text itself.
        const QString shown = result.isEmpty() ? QString::fromUtf8(sourceText) : result;
        Source source { QByteArray(context), QByteArray(sourceText), QByteArray(disambiguation) };
        // tr() may be called from several threads, and even this const look-up adds to the shared
        // map.
        const QMutexLocker lock(&m_mutex);
        QList<Source>& known = m_sources[shown];
        // The same tr() call runs many times, so a source is kept once. The order of first use is
        // kept too, because FindSource falls back to the first entry.
        const bool seen = std::any_of(known.cbegin(), known.cend(), [&](const Source& s) {
            return s.context == source.context && s.text == source.text
                && s.disambiguation == source.disambiguation;
        });
        if (!seen)
            known.append(std::move(source));
    }
    return result;
}

bool TextRetranslator::FindSource(const QObject* object, const QString& shown, Source* source) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_sources.constFind(shown);
    // Texts not seen by translate end here, such as plain data or a "%1" text after its argument
    // was filled in.
    if (found == m_sources.cend() || found->isEmpty())
        return false;
    // Two classes may show the same text from different sources ("周期：" and "周   期：" both
    // read "Period:"); the class that owns the object made it.
    for (const QObject* owner = object; owner != nullptr; owner = owner->parent()) {
        // The search goes from the object outwards, trying each class and then its bases. A QLabel
        // in a dialog matches no Brelvo context itself, so its parent dialog's class name decides;
        // if no owner matches, the first recorded source is taken.
        for (const QMetaObject* meta = owner->metaObject(); meta != nullptr; meta = meta->superClass()) {
            for (const Source& candidate : *found) {
                if (candidate.context == meta->className()) {
                    *source = candidate;
                    return true;
                }
            }
        }
    }
    *source = found->first();
    return true;
}

namespace {
QByteArray SourceProperty(const char* key)
{
    return QByteArray("_brelvoSource_") + key;
}
} // namespace

bool TextRetranslator::HasStoredSource(const QObject* object, const char* key, const QString& shown)
{
    // The four entries are context, source text, disambiguation and the text put in. The last one
    // shows whether the program has set another text since.
    const QStringList stored = object->property(SourceProperty(key).constData()).toStringList();
    return stored.size() == 4 && stored[3] == shown;
}

QString TextRetranslator::RetranslateText(QObject* object, const char* key, const QString& shown) const
{
    if (shown.isEmpty())
        return shown;
    const QByteArray name = SourceProperty(key);
    Source source;
    // The source found at the last switch holds while the text is still the one put in then; a
    // text the program changed since is looked up again.
    const QStringList stored = object->property(name.constData()).toStringList();
    // Using the stored source also avoids a second guess: when two Chinese texts share one English
    // text, the way back to Chinese leads to the one the object came from.
    if (stored.size() == 4 && stored[3] == shown)
        source = Source { stored[0].toUtf8(), stored[1].toUtf8(), stored[2].toUtf8() };
    else if (!FindSource(object, shown, &source))
        return shown;
    // FindSource has released the mutex by now, which matters because this call comes back into
    // translate, where it is locked again. The new text is recorded there as well.
    const QString now = QCoreApplication::translate(
        source.context.constData(), source.text.constData(), OrNull(source.disambiguation));
    // The source is stored even when the text stays the same, so the next switch needs no look-up.
    object->setProperty(name.constData(),
        QStringList { QString::fromUtf8(source.context), QString::fromUtf8(source.text),
            QString::fromUtf8(source.disambiguation), now });
    return now;
}

void TextRetranslator::Retranslate(QObject* object) const
{
    // The mark counts on the object itself or on any of its parents.
    for (const QObject* owner = object; owner != nullptr; owner = owner->parent()) {
        if (owner->property(kKeepText).toBool())
            return;
    }
    // The setter runs only for a text that really changed, so untouched properties are not set and
    // stay derived or empty.
    auto update = [&](QObject* target, const char* key, const QString& shown, const auto& set) {
        const QString now = RetranslateText(target, key, shown);
        if (now != shown)
            set(now);
    };
    auto updateAction = [&](QAction* a) {
        update(a, "text", a->text(), [a](const QString& t) { a->setText(t); });
        // The text is already the new one here, so an icon text or tool tip that was not set now
        // equals derived and is skipped; setting it would cut it loose from later text changes.
        // One with a stored source was set on its own and is updated even if it happens to equal
        // derived.
        const QString derived = DerivedFromText(a->text());
        if (a->iconText() != derived || HasStoredSource(a, "iconText", a->iconText()))
            update(a, "iconText", a->iconText(), [a](const QString& t) { a->setIconText(t); });
        if (a->toolTip() != derived || HasStoredSource(a, "toolTip", a->toolTip()))
            update(a, "toolTip", a->toolTip(), [a](const QString& t) { a->setToolTip(t); });
        update(a, "statusTip", a->statusTip(), [a](const QString& t) { a->setStatusTip(t); });
    };
    if (auto* action = qobject_cast<QAction*>(object)) {
        updateAction(action);
        return;
    }
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr)
        return;
    // Unlike kKeepText, this mark is read from the widget alone, not from its parents.
    if (!w->property(kKeepTitle).toBool())
        update(w, "windowTitle", w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    update(w, "toolTip", w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
    update(w, "statusTip", w->statusTip(), [w](const QString& t) { w->setStatusTip(t); });
    update(w, "whatsThis", w->whatsThis(), [w](const QString& t) { w->setWhatsThis(t); });
    if (auto* label = qobject_cast<QLabel*>(w))
        update(w, "text", label->text(), [label](const QString& t) { label->setText(t); });
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        update(w, "text", button->text(), [button](const QString& t) { button->setText(t); });
    if (auto* box = qobject_cast<QGroupBox*>(w))
        update(w, "title", box->title(), [box](const QString& t) { box->setTitle(t); });
    // A menu's title is the text of its menu action, so the source is stored on that action.
    if (auto* menu = qobject_cast<QMenu*>(w))
        updateAction(menu->menuAction());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        update(w, "placeholder", edit->placeholderText(),
            [edit](const QString& t) { edit->setPlaceholderText(t); });
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Each tab has its own key, such as "tab0" and "tabTip0". If tabs move, the stored
            // text no longer matches the one shown and the source is looked up again.
            const QByteArray index = QByteArray::number(i);
            update(w, ("tab" + index).constData(), tabs->tabText(i),
                [&](const QString& t) { tabs->setTabText(i, t); });
            update(w, ("tabTip" + index).constData(), tabs->tabToolTip(i),
                [&](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        bool changed = false;
        for (int i = 0; i < combo->count(); ++i) {
            const QByteArray key = "item" + QByteArray::number(i);
            update(w, key.constData(), combo->itemText(i), [&](const QString& t) {
                combo->setItemText(i, t);
                changed = true;
            });
        }
        // Only new item texts can need another width, so an unchanged box keeps its minimum.
        if (changed)
            FitToItems(combo);
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // List items are not QObjects and cannot hold properties, so their sources are stored
            // on the list under the row number.
            const QByteArray index = QByteArray::number(i);
            update(
                w, ("row" + index).constData(), item->text(), [item](const QString& t) { item->setText(t); });
            update(w, ("rowTip" + index).constData(), item->toolTip(),
                [item](const QString& t) { item->setToolTip(t); });
        }
    }
    // These actions may belong to another object, so their own mark is checked here. An action
    // shared by several widgets comes by more than once; later visits find the text already in the
    // new language and set nothing.
    for (QAction* action : w->actions()) {
        if (!action->property(kKeepText).toBool())
            updateAction(action);
    }
}

bool TextRetranslator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate(watched);
    // The event goes on to its receiver, so Qt's widgets still re-translate their own texts, after
    // the ones set here.
    return false;
}
