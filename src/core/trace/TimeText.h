#pragma once
// Texts of frame times: seconds since the link started with six decimals ("12.345678"), and the
// wall-clock time of day in local time ("14:03:07.125").
#include <QString>
#include <cstdint>

// Microseconds as seconds with six decimals.
QString SecondsText(int64_t us);
// Wall-clock microseconds since 1970-01-01 UTC as local "hh:mm:ss.zzz".
QString WallClockText(int64_t wallUs);
