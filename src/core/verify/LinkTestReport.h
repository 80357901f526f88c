#pragma once
// Link test results as files: a JSON document with every figure, the histogram and the per-second
// rates, and CSV with one summary row per test (a rate search: one row per step). Keys and
// columns are fixed English names, whatever the interface language.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"

class CConnection;

// A window a test ran on and its link as it was then.
struct LinkTestWindowInfo {
    QString name; // the window's file name
    QString linkMode; // "TcpServer", "TcpClient" or "UDP"
    int localPort = 0; // as set in the window; 0: the system chooses
    int boundPort = 0; // the port the link was bound to; 0: none
    QString remoteIp;
    int remotePort = 0;
    int canBitRate = 0; // bits/s of the bus behind the converter
};

// When a test ran, on which windows, by which program: what makes a saved result traceable.
struct LinkTestOrigin {
    QDateTime started;
    QDateTime finished;
    LinkTestWindowInfo window; // the window the test was started from
    std::optional<LinkTestWindowInfo> receivingWindow; // pair mode: the window that received
};

LinkTestWindowInfo DescribeWindow(const CConnection& connection);
// Adds brelvo_version, started_at, finished_at (ISO 8601 with the offset from UTC), window and,
// for a pair test, receiving_window to a report; the report's other keys stay as they are.
void AddOrigin(QJsonObject& report, const LinkTestOrigin& origin);

QJsonObject LinkTestToJson(const LinkTestSnapshot& s);
QJsonObject RateSearchToJson(const RateSearchResult& r, const RateSearchParams& p);

// Header line and one row per result.
QByteArray LinkTestsToCsv(const std::vector<LinkTestSnapshot>& results);

// Writes the bytes atomically; false with the reason.
bool WriteReportFile(const QString& path, const QByteArray& bytes, QString* error);
