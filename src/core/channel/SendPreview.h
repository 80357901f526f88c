#pragma once
// What the send texts will put on the wire, told before anything is sent: the identifier as the
// records carry it, the length of each record and how many there are, e.g.
// "→ ID 00007FF0 · 8+1 字节 · 2 帧". The conversion is the send path's own (CommitSendFieldsTo and
// EncodeSendFields), so the preview cannot tell a different story than the send.
//
// Results that are rarely what was meant come with reasons: an odd number of digits (padded with
// 0), characters that are not hexadecimal digits (taken as 0), more identifier digits than fit,
// an identifier too large for its frame type, data split into several frames, data that sends no
// frame at all, characters that do not fit in one byte.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct SendPreview {
    uint32_t identifier = 0; // of the first record
    std::vector<int> lengths; // data length of each record, in order
    QString summary; // "→ ID 00007FF0 · 8+1 字节 · 2 帧"
    QStringList warnings; // empty when the result is likely what was meant

    bool Warns() const { return !warnings.isEmpty(); }
    // The line as the window shows it: the summary, then the reasons.
    QString Line() const;
};

SendPreview PreviewSend(
    const QString& idText, const QString& dataText, bool hexSend, bool extended, bool remote);
