#pragma once
// A send list as CSV, for spreadsheets and scripts: a header line, then one row per line.
//     enabled,name,type,format,id,data,period_ms,count
//     1,wake-up,data,standard,123,01 02 03,10,5
// type is data or remote, format standard or extended (as in Brelvo's trace CSV); enabled is 1
// or 0; a field holding a comma or a quote is quoted, quotes doubled. Lines end in CR LF; a
// reader takes LF too.
#include <QString>
#include <vector>

#include "sendlist/SendListRow.h"

struct SendListCsvError {
    int line = 0;  // 1 is the header line
    QString reason;
};

struct SendListCsvResult {
    std::vector<SendListRow> rows;        // the good lines, in order
    std::vector<SendListCsvError> errors;  // each bad line, skipped
};

QByteArray SendListToCsv(const std::vector<SendListRow>& rows);
// A missing or wrong header line is one error at line 1 and no rows are read. Empty lines are
// skipped without an error.
SendListCsvResult SendListFromCsv(const QByteArray& text);
