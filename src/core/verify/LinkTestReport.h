#pragma once
// Link test results as files: a JSON document with every figure, the histogram and the per-second
// rates, and CSV with one summary row per test (a rate search: one row per step). Keys and
// columns are fixed English names, whatever the interface language.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"

QJsonObject LinkTestToJson(const LinkTestSnapshot& s);
QJsonObject RateSearchToJson(const RateSearchResult& r, const RateSearchParams& p);

// Header line and one row per result.
QByteArray LinkTestsToCsv(const std::vector<LinkTestSnapshot>& results);

// Writes the bytes atomically; false with the reason.
bool WriteReportFile(const QString& path, const QByteArray& bytes, QString* error);
