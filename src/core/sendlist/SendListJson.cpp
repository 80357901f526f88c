/*
 * Converts a send list to and from its object inside a window's JSON. Reading replaces a missing
 * or unusable setting with a default instead of failing, and passes each row through the number
 * and by-value helpers. Writing goes through their counterparts, so a badly typed period or count
 * is stored as text and comes back as it was. Nothing is kept between calls, and of the window
 * object only the one key is touched.
 */
#include "sendlist/SendListJson.h"

#include <QJsonArray>

#include "trace/FrameFilter.h"

namespace {

// Accepts a JSON number only if it is whole and lies from low to high; anything else, a missing
// key included, gives the fallback. With a range of 0 to 100000, 10.0 gives 10, while 10.5, -1 and
// the text "10" give the fallback.
int IntIn(const QJsonValue& v, int low, int high, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // The range tests come first, so a number too large for qint64 never reaches the cast. A
    // fraction is caught because the cast drops it: 2.5 becomes 2 and no longer matches.
    if (d < low || d > high || d != double(qint64(d)))
        return fallback;
    return int(d);
}

// A number cell: a whole number in range as it is written, a text as it was typed.
QString NumberText(const QJsonValue& v, int high)
{
    // A text is returned unchecked, so a bad cell survives loading and CheckSendListRow can give
    // the reason later. A JSON number out of range has no such way back and becomes "0".
    if (v.isString())
        return v.toString();
    return QString::number(IntIn(v, 0, high, 0));
}

// The reverse of NumberText: only a text identical to the plain decimal form of a number in range
// becomes a JSON number. "10" does, while "010", "+10" and, against a limit of 100000, "200000"
// stay text.
QJsonValue NumberValue(const QString& text, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok && v >= 0 && v <= high && QString::number(v) == text)
        return v;
    return text;
}

// The names are stored in documents and must match those in ChecksumFromName; a type known to only
// one of the two functions would be read back as kNone.
const char* ChecksumName(ChecksumType type)
{
    switch (type) {
    case ChecksumType::kCrc8SaeJ1850:
        return "crc8SaeJ1850";
    case ChecksumType::kXor:
        return "xor";
    case ChecksumType::kNone:
        break;
    }
    return "";
}

ChecksumType ChecksumFromName(const QString& name)
{
    if (name == QLatin1String("crc8SaeJ1850"))
        return ChecksumType::kCrc8SaeJ1850;
    if (name == QLatin1String("xor"))
        return ChecksumType::kXor;
    return ChecksumType::kNone;
}

// The keys of a row by value; a row of data bytes has none of them.
void ReadByValue(const QJsonObject& r, SendListRow& row)
{
    row.message = r.value(QLatin1String("message")).toString();
    // ByValue depends on the message alone, so without one the signals, counter and checksum are
    // ignored even if the object has them.
    if (row.message.isEmpty())
        return;
    const QJsonObject values = r.value(QLatin1String("signals")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.value().isDouble())
            row.signalValues.insert(it.key(), it.value().toDouble());
    }
    row.counterSignal = r.value(QLatin1String("counter")).toString();
    row.checksumSignal = r.value(QLatin1String("checksum")).toString();
    row.checksumType = row.checksumSignal.isEmpty()
        ? ChecksumType::kNone
        : ChecksumFromName(r.value(QLatin1String("checksumType")).toString());
    // Signal and type are kept together or not at all: a checksum signal with an unknown type name
    // is dropped here, and WriteByValue stores the pair under the same condition.
    if (row.checksumType == ChecksumType::kNone)
        row.checksumSignal.clear();
}

void WriteByValue(const SendListRow& row, QJsonObject& r)
{
    if (!row.ByValue())
        return;
    r.insert(QStringLiteral("message"), row.message);
    QJsonObject values;
    for (auto it = row.signalValues.begin(); it != row.signalValues.end(); ++it)
        values.insert(it.key(), it.value());
    r.insert(QStringLiteral("signals"), values);
    if (!row.counterSignal.isEmpty())
        r.insert(QStringLiteral("counter"), row.counterSignal);
    if (row.checksumType != ChecksumType::kNone && !row.checksumSignal.isEmpty()) {
        r.insert(QStringLiteral("checksum"), row.checksumSignal);
        r.insert(QStringLiteral("checksumType"), QLatin1String(ChecksumName(row.checksumType)));
    }
}

} // namespace

SendList SendListFromJson(const QJsonObject& window)
{
    SendList list;
    const QJsonObject o = window.value(QLatin1String(kSendListKey)).toObject();
    // Any mode other than "sequence", a missing one included, gives a cyclic list.
    list.sequence = o.value(QLatin1String("mode")).toString() == QLatin1String("sequence");
    list.loops = IntIn(o.value(QLatin1String("loops")), 0, 1000000000, 1);
    for (const QJsonValue& v : o.value(QLatin1String("rows")).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject r = v.toObject();
        SendListRow row;
        row.enabled = r.value(QLatin1String("enabled")).toBool(true);
        row.name = r.value(QLatin1String("name")).toString();
        row.extended = r.value(QLatin1String("extended")).toBool(false);
        row.remote = r.value(QLatin1String("remote")).toBool(false);
        row.idText = r.value(QLatin1String("id")).toString();
        row.dataText = r.value(QLatin1String("data")).toString();
        const QJsonValue length = r.value(QLatin1String("length"));
        // A missing length and an unusable one differ: without the key, data "01 02" gives 2,
        // while a length of 9 or a text gives 0.
        if (length.isUndefined()) {
            // Rows stored before remote rows had a length sent their data's length.
            const DataBytesResult data = ParseDataBytes(row.dataText);
            row.length = data.Ok() ? int(data.bytes.size()) : 0;
        } else {
            row.length = IntIn(length, 0, SendListRow::kLengthMax, 0);
        }
        row.periodText = NumberText(r.value(QLatin1String("periodMs")), SendListRow::kPeriodMax);
        row.countText = NumberText(r.value(QLatin1String("count")), 2147483647);
        ReadByValue(r, row);
        list.rows.push_back(row);
    }
    return list;
}

void SendListToJson(const SendList& list, QJsonObject& window)
{
    // These are the values of a default SendList, which is also what SendListFromJson returns when
    // the key is absent. Loops other than 1 keep the key even without rows.
    if (list.rows.empty() && !list.sequence && list.loops == 1) {
        window.remove(QLatin1String(kSendListKey));
        return;
    }
    QJsonArray rows;
    for (const SendListRow& r : list.rows) {
        QJsonObject row {{QStringLiteral("enabled"), r.enabled},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("extended"), r.extended},
                                 {QStringLiteral("remote"), r.remote},
                                 {QStringLiteral("id"), r.idText},
                                 {QStringLiteral("data"), r.dataText},
                                 {QStringLiteral("length"), r.length},
                                 {QStringLiteral("periodMs"), NumberValue(r.periodText, SendListRow::kPeriodMax)},
                                 {QStringLiteral("count"), NumberValue(r.countText, 2147483647)}};
        WriteByValue(r, row);
        rows.append(row);
    }
    // JSON objects hold values, so the rows are inserted only once they are complete; a stored
    // list is replaced as a whole.
    window.insert(QLatin1String(kSendListKey),
                  QJsonObject {{QStringLiteral("mode"), list.sequence ? QStringLiteral("sequence") : QStringLiteral("cyclic")},
                               {QStringLiteral("loops"), list.loops},
                               {QStringLiteral("rows"), rows}});
}
