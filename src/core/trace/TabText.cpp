/*
 * Builds the table in one string, with the header going through the same cell cleaning as the
 * rows.
 */
#include "trace/TabText.h"

namespace {

void AppendLine(QString& out, const QStringList& cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += u'\t';
        // Characters are replaced one by one, so a CR LF pair becomes two blanks.
        for (QChar c : cells.at(i))
            out += (c == u'\t' || c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    }
    out += u'\n';
}

} // namespace

QString TabSeparatedText(const QStringList& header, const QList<QStringList>& rows)
{
    QString out;
    AppendLine(out, header);
    for (const QStringList& row : rows)
        AppendLine(out, row);
    return out;
}
