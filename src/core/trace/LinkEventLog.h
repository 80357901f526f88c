#pragma once
// A connection's recent link events: every state change with the wall-clock time it happened and,
// for a failure, the reason the system gave ("启动服务器失败: 地址已被使用", a refused connect, a
// reset, a keep-alive timeout). Bounded: the oldest events make room for new ones, so a link that
// retries a refused connect every second for days holds the same memory as a quiet one.
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <deque>

struct LinkEvent {
    int64_t wallMs = 0; // milliseconds since 1970-01-01 00:00 UTC
    QString state; // the status text, as the status pane shows it
    // Why it failed, as the system said ("Connection refused"), or what else is worth knowing (the
    // address of an accepted client); may be empty.
    QString detail;

    // "连接失败: Connection refused", or the state alone.
    // For the screen: the state in the interface language (the connection's states are
    // marked for translation under "CConnection"; without a translator this is the state itself).
    QString Text() const
    {
        const QString shown = QCoreApplication::translate("CConnection", state.toUtf8().constData());
        return detail.isEmpty() ? shown : shown + QStringLiteral(": ") + detail;
    }
    // Local time of day, "hh:mm:ss.zzz".
    QString TimeText() const;
};

class LinkEventLog {
public:
    static constexpr size_t kCapacity = 200;

    void Add(LinkEvent event);
    size_t Size() const { return m_events.size(); }
    const LinkEvent& At(size_t i) const { return m_events[i]; } // 0 is the oldest kept
    uint64_t TotalAdded() const { return m_total; }
    // The newest `count` events, oldest first, one "time  text" line each.
    QString Recent(size_t count) const;

private:
    std::deque<LinkEvent> m_events;
    uint64_t m_total = 0;
};
