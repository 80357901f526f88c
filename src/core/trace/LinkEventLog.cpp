/*
 * Keeps a bounded queue of link events and renders the newest ones as text lines.
 */
#include "trace/LinkEventLog.h"

#include <QDateTime>
#include <QStringList>

QString LinkEvent::TimeText() const
{
    return QDateTime::fromMSecsSinceEpoch(wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

void LinkEventLog::Add(LinkEvent event)
{
    if (m_events.size() >= kCapacity)
        m_events.pop_front();
    m_events.push_back(std::move(event));
    ++m_total;
}

QString LinkEventLog::Recent(size_t count) const
{
    QStringList lines;
    // With 5 events kept and a count of 2, first is 3. The comparison keeps the unsigned
    // subtraction from wrapping when count is larger than the log.
    const size_t first = m_events.size() > count ? m_events.size() - count : 0;
    for (size_t i = first; i < m_events.size(); ++i)
        lines << m_events[i].TimeText() + QStringLiteral("  ") + m_events[i].Text();
    return lines.join(u'\n');
}
