#pragma once
// A send list as CSV, for spreadsheets and scripts: a header line, then one row per line.
//     enabled,name,type,format,id,length,data,period_ms,count
//     1,wake-up,standard,data,123,3,01 02 03,10,5
//     1,ask,extended,remote,18FF0102,8,,100,0
// type is the window's 帧类型 (standard or extended), format its 帧格式 (data or remote); id is a
// hexadecimal number (123 is 0x123); a data frame's length is that of its data (it may be left
// empty), a remote frame has a length and no data; enabled is 1 or 0. A field holding a comma or
// a quote is quoted, quotes doubled. Lines end in CR LF; a reader takes LF too.
// Files of earlier versions still read: without the length column (a remote row then takes the
// length of its data), and with the words of type and format the other way round.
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
