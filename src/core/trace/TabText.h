#pragma once
// Rows of a table as tab-separated text, the form spreadsheets and text editors take from the
// clipboard: a header line, then one line per row, cells separated by tabs, every line ending
// with a line feed. A tab or line break inside a cell (character-mode data can hold them) becomes
// a blank, so each row stays one line.
#include <QList>
#include <QString>
#include <QStringList>

QString TabSeparatedText(const QStringList& header, const QList<QStringList>& rows);
