/*
 * Formats microsecond counts, as plain seconds or as a local time of day.
 */
#include "trace/TimeText.h"

#include <QDateTime>
#include <cstdio>

QString SecondsText(int64_t us)
{
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude int64_t cannot hold.
    const uint64_t magnitude = us < 0 ? uint64_t(0) - uint64_t(us) : uint64_t(us);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s%llu.%06llu", us < 0 ? "-" : "",
        (unsigned long long)(magnitude / 1000000), (unsigned long long)(magnitude % 1000000));
    return QString::fromLatin1(text, n);
}

QString WallClockText(int64_t wallUs)
{
    // Rounds down, also before the epoch: -1 µs gives -1 ms, where plain division would give 0.
    const int64_t ms = wallUs >= 0 ? wallUs / 1000 : -((-wallUs + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz"));
}
