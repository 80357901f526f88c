/*
 * Keeps the list of plotted signals of a connection by name and ties each name to a series in the
 * connection's plot store. A name that cannot be resolved stays in the list without a series, so
 * DatabasesChanged can try it again. SetPlotted emits both changed and edited, while SetNames and
 * DatabasesChanged emit changed alone. The JSON functions only convert names and touch neither
 * list nor store.
 */
#include "signals/PlottedSignals.h"

#include <QJsonArray>

#include "channel/CConnection.h"

namespace {
const QString kPlots = QStringLiteral("plots");
}

PlottedSignals::PlottedSignals(CConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
}

QString PlottedSignals::NameOf(const SignalEntry& entry)
{
    return QString::fromStdString(entry.message->name + '.' + entry.signal->name);
}

bool PlottedSignals::Contains(const QString& name) const
{
    return std::any_of(m_curves.begin(), m_curves.end(), [&](const Curve& c) { return c.name == name; });
}

QStringList PlottedSignals::Names() const
{
    QStringList names;
    for (const Curve& c : m_curves)
        names << c.name;
    return names;
}

void PlottedSignals::Resolve(Curve& curve)
{
    // Cleared first, so that every early return leaves the curve unresolved instead of pointing
    // into databases that may be gone.
    curve.message = nullptr;
    curve.signal = nullptr;
    curve.series = nullptr;
    SignalStore& store = m_connection.PlotStore();
    const std::shared_ptr<const SignalDatabases>& databases = store.Databases();
    // The first dot divides the name: "A.B.C" is signal "B.C" of message "A". A name without a
    // dot, or starting with one, stays unresolved.
    const qsizetype dot = curve.name.indexOf(u'.');
    if (!databases || dot <= 0)
        return;
    const std::string message = curve.name.left(dot).toStdString();
    const std::string signal = curve.name.mid(dot + 1).toStdString();
    // The first database that knows the message decodes it, so that one's signal is plotted.
    for (uint32_t d = 0; d < databases->Files().size(); ++d) {
        const auto& database = databases->Files()[d].database;
        const MessageDef* m = database ? database->FindByName(message) : nullptr;
        if (!m)
            continue;
        for (size_t i = 0; i < m->signals.size(); ++i) {
            if (m->signals[i].name != signal)
                continue;
            // The index counts through all databases: with a base of 100, a message starting at 20
            // and i = 2 it is 122.
            curve.index = databases->SignalBase(d) + m->firstSignal + uint32_t(i);
            curve.series = store.Plot(curve.index);
            // The message and signal are set only along with a series, so the three are either all
            // set or all null.
            if (curve.series) {
                curve.message = m;
                curve.signal = &m->signals[i];
            }
            return;
        }
        return;
    }
}

bool PlottedSignals::SetPlotted(const QString& name, bool on)
{
    const auto found = std::find_if(m_curves.begin(), m_curves.end(), [&](const Curve& c) { return c.name == name; });
    // Asking for the state already there succeeds without a signal; false only means that
    // kMaxCurves is reached.
    if (on == (found != m_curves.end()))
        return true;
    if (on) {
        if (int(m_curves.size()) >= kMaxCurves)
            return false;
        m_curves.push_back(Curve { name });
        Resolve(m_curves.back());
    } else {
        // Must come before the erase, which destroys the index; an unresolved curve has no series
        // to give back.
        if (found->series)
            m_connection.PlotStore().Unplot(found->index);
        m_curves.erase(found);
    }
    Q_EMIT changed();
    Q_EMIT edited();
    return true;
}

void PlottedSignals::SetNames(const QStringList& names)
{
    // The old series are given back before the new names are resolved, also for names found in
    // both lists.
    for (const Curve& c : m_curves)
        if (c.series)
            m_connection.PlotStore().Unplot(c.index);
    m_curves.clear();
    for (const QString& name : names)
        if (int(m_curves.size()) < kMaxCurves && !name.isEmpty() && !Contains(name))
            m_curves.push_back(Curve { name });
    for (Curve& c : m_curves)
        Resolve(c);
    Q_EMIT changed();
}

void PlottedSignals::DatabasesChanged()
{
    // The store dropped every series with its old databases.
    for (Curve& c : m_curves)
        Resolve(c);
    Q_EMIT changed();
}

QStringList PlottedSignals::NamesFromJson(const QJsonObject& window)
{
    QStringList names;
    // A missing key or a value that is no array gives no names. Duplicates pass here; SetNames
    // drops them.
    for (const QJsonValue& v : window.value(kPlots).toArray())
        if (v.isString() && !v.toString().isEmpty())
            names << v.toString();
    return names;
}

void PlottedSignals::WriteNames(const QStringList& names, QJsonObject& window)
{
    // Removing the key keeps an earlier list in the object from outliving the plots.
    if (names.isEmpty())
        window.remove(kPlots);
    else
        window.insert(kPlots, QJsonArray::fromStringList(names));
}
