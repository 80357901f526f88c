/*
 * Settles which language a run starts in and switches the whole application between Chinese and
 * English. The one instance loads both sets of translations when it is first asked for;
 * StartLanguage goes from the command line code to the stored setting to Chinese, and Apply hands
 * the choice to the retranslator, re-installs it and emits changed(). Remember only stores a
 * choice and Apply only shows it, so a lasting switch needs both.
 */
#include "app/InterfaceLanguage.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QSettings>

#include "app/TextRetranslator.h"

namespace {
const QString kSettingsKey = QStringLiteral("Interface/Language");
}

InterfaceLanguage& InterfaceLanguage::Instance()
{
    static InterfaceLanguage instance;
    return instance;
}

InterfaceLanguage::InterfaceLanguage()
    : m_retranslator(new TextRetranslator(this))
{
    m_retranslator->LoadEnglish();
    m_retranslator->LoadQtChinese();
}

InterfaceLanguage::~InterfaceLanguage() = default;

QString InterfaceLanguage::Code(Id id)
{
    return id == Id::English ? QStringLiteral("en") : QStringLiteral("zh");
}

bool InterfaceLanguage::FromCode(const QString& code, Id* id)
{
    // The match is exact: "EN" or "zh_CN" returns false, and *id then keeps its old value.
    if (code == QLatin1String("zh"))
        *id = Id::Chinese;
    else if (code == QLatin1String("en"))
        *id = Id::English;
    else
        return false;
    return true;
}

InterfaceLanguage::Id InterfaceLanguage::StartLanguage(const QString& commandLineCode)
{
    Id id = Id::Chinese;
    return FromCode(commandLineCode, &id) ? id : Remembered();
}

InterfaceLanguage::Id InterfaceLanguage::Remembered()
{
    const QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    Id id = Id::Chinese;
    return FromCode(settings.value(kSettingsKey).toString(), &id) ? id : Id::Chinese;
}

void InterfaceLanguage::Remember(Id id)
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    settings.setValue(kSettingsKey, Code(id));
}

bool InterfaceLanguage::HasQtChinese() const
{
    return m_retranslator->HasQtChinese();
}

void InterfaceLanguage::Apply(Id id)
{
    // m_current starts as Chinese, so without m_applied a first Apply(Chinese) would return here
    // and the translator would not be installed.
    if (m_applied && id == m_current)
        return;
    m_current = id;
    m_applied = true;
    m_retranslator->SetEnglish(id == Id::English);
    // Installing the translator again makes Qt post LanguageChange to every window; the filter
    // sees each widget and action get it, and re-translates their texts.
    QCoreApplication::removeTranslator(m_retranslator);
    QCoreApplication::instance()->installEventFilter(m_retranslator);
    QCoreApplication::installTranslator(m_retranslator);
    // The windows' events are only posted, so they are delivered here while the filter is still in
    // place; removed earlier, it would miss them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::instance()->removeEventFilter(m_retranslator);
    Q_EMIT changed();
}

void InterfaceLanguage::KeepText(QObject* object)
{
    object->setProperty(TextRetranslator::kKeepText, true);
}

void InterfaceLanguage::KeepTitle(QObject* window)
{
    window->setProperty(TextRetranslator::kKeepTitle, true);
}

void InterfaceLanguage::FollowLanguage(QAbstractItemModel* model)
{
    QObject::connect(&Instance(), &InterfaceLanguage::changed, model, [model] {
        const int columns = model->columnCount();
        const int rows = model->rowCount();
        // An empty model has no last index: 0 columns would give -1, and with 0 rows only the
        // headers are announced.
        if (columns > 0)
            Q_EMIT model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
        if (columns > 0 && rows > 0)
            Q_EMIT model->dataChanged(model->index(0, 0), model->index(rows - 1, columns - 1));
    });
}
