/*
 * Turns raw-mode text into commands and CAN frames into text lines, with no state between calls.
 * NextSocketcandInput cuts one piece off the front of a client's input and tells how much to
 * remove; ParseSocketcandCommand then splits a command's text into words and checks them.
 * Malformed commands come back as kind Bad with a reason for the client. FormatFrameLine works the
 * other way and writes straight into the caller's buffer.
 */
#include "bridge/SocketcandText.h"

#include <QList>
#include <charconv>
#include <cstring>

#include "channel/HexPairs.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words point into `text` and are valid as long as it is; runs of whitespace give no empty
// words.
QList<QByteArrayView> Words(QByteArrayView text)
{
    QList<QByteArrayView> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            words.append(text.sliced(start, i - start));
    }
    return words;
}

// 1 to maxDigits hex digits (either case), nothing else.
bool ParseHex(QByteArrayView word, int maxDigits, uint32_t& value)
{
    if (word.isEmpty() || word.size() > maxDigits)
        return false;
    // The whole word must be used up: "0x1" stops at the "x" and fails. `value` may have changed
    // even then. Eight digits at most keep the number within 32 bits.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return ec == std::errc() && end == word.data() + word.size();
}

SocketcandCommand Bad(const char* why)
{
    SocketcandCommand c;
    c.error = why;
    return c;
}

SocketcandCommand ParseSend(const QList<QByteArrayView>& words)
{
    if (words.size() < 3)
        return Bad("send needs an identifier and a length");
    uint32_t id = 0;
    if (!ParseHex(words[1], 8, id) || id > 0x1FFFFFFF)
        return Bad("bad identifier");
    uint32_t length = 0;
    // The length is read as hex, so "08" is 8 while "10" is 16 and refused.
    if (!ParseHex(words[2], 2, length) || length > 8)
        return Bad("bad length (0 to 8)");
    // The verb, identifier and length are the three words taken off: "send 123 2 11 22" has five,
    // leaving two data bytes.
    if (words.size() - 3 != qsizetype(length))
        return Bad("data bytes do not match the length");
    SocketcandCommand c;
    c.kind = SocketcandCommand::Kind::Send;
    CanFrame& f = c.frame;
    // The digits written count as well as the value: "123" is standard, "0123" is extended with
    // the same number, and "800" is extended because it passes 7FF.
    f.bExtended = words[1].size() > 3 || id > 0x7FF;
    for (int i = 0; i < 4; ++i)
        f.byId[i] = uint8_t(id >> (24 - 8 * i));
    f.nLen = uint8_t(length);
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t byte = 0;
        if (!ParseHex(words[3 + qsizetype(i)], 2, byte))
            return Bad("bad data byte");
        f.byData[i] = uint8_t(byte);
    }
    return c;
}

} // namespace

// Writes no terminating zero, so callers must use the returned length. Standard identifier 123 at
// 5000042 µs with data 11 22 gives "< frame 123 5.000042 1122 >", 27 bytes.
size_t FormatFrameLine(const CanFrame& frame, int64_t wallUs, char* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto& pairs = kHexPairTable<true>;
    char* p = out;
    std::memcpy(p, "< frame ", 8);
    p += 8;
    const uint32_t id = IdentifierOf(frame);
    const int digits = frame.bExtended || id > 0x7FF ? 8 : 3;
    for (int i = digits - 1; i >= 0; --i)
        *p++ = kDigits[(id >> (4 * i)) & 0xF];
    *p++ = ' ';
    // A negative time would give negative remainders and so characters below '0'.
    if (wallUs < 0)
        wallUs = 0;
    p = std::to_chars(p, out + kFrameLineMax, wallUs / 1000000).ptr;
    *p++ = '.';
    int64_t micro = wallUs % 1000000;
    // Filled from the last digit back, which keeps leading zeros: 42 becomes 000042.
    for (int i = 5; i >= 0; --i) {
        p[i] = char('0' + micro % 10);
        micro /= 10;
    }
    p += 6;
    *p++ = ' ';
    if (!frame.bRemote) {
        // The cap of 8 bounds the line even if nLen is larger.
        for (int i = 0; i < frame.nLen && i < 8; ++i) {
            std::memcpy(p, &pairs[size_t(2 * frame.byData[i])], 2);
            p += 2;
        }
    }
    *p++ = ' ';
    *p++ = '>';
    return size_t(p - out);
}

SocketcandCommand ParseSocketcandCommand(QByteArrayView text)
{
    const QList<QByteArrayView> words = Words(text);
    if (words.isEmpty())
        return Bad("empty command");
    const QByteArrayView verb = words[0];
    SocketcandCommand c;
    if (verb == "open") {
        if (words.size() != 2)
            return Bad("open needs one bus name");
        c.kind = SocketcandCommand::Kind::Open;
        // Copied, since the word is a view into the caller's text.
        c.bus = words[1].toByteArray();
        return c;
    }
    if (verb == "rawmode" || verb == "echo") {
        if (words.size() != 1)
            return Bad("unexpected arguments");
        c.kind = verb == "echo" ? SocketcandCommand::Kind::Echo : SocketcandCommand::Kind::RawMode;
        return c;
    }
    if (verb == "send")
        return ParseSend(words);
    return Bad("unknown command");
}

// Command and Garbage consume at least one byte, so a caller can loop until Incomplete or TooLong.
// From "< open a >< echo >" the first call takes 10 bytes and returns " open a ".
SocketcandInput NextSocketcandInput(QByteArrayView buffer, qsizetype maxBytes)
{
    SocketcandInput in;
    qsizetype start = 0;
    while (start < buffer.size() && IsSpace(buffer[start]))
        ++start;
    if (start == buffer.size()) {
        // The kind stays Incomplete, yet the whitespace is consumed so it does not pile up.
        in.consumed = start; // whitespace between commands is nothing
        return in;
    }
    const QByteArrayView rest = buffer.sliced(start);
    if (rest[0] == '<') {
        const qsizetype end = rest.indexOf('>');
        // `end` is an index, so a ">" at 4095 closes a command of exactly 4096 bytes and one at
        // 4096 is too long. Without a ">", 4096 bytes may still wait for more.
        if (end < 0 || end >= maxBytes) {
            in.kind = end < 0 && rest.size() <= maxBytes ? SocketcandInput::Kind::Incomplete
                                                           : SocketcandInput::Kind::TooLong;
            in.consumed = start;
            return in;
        }
        in.kind = SocketcandInput::Kind::Command;
        in.text = rest.sliced(1, end - 1).toByteArray();
        in.consumed = start + end + 1;
        return in;
    }
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '<' && rest[end] != '\n')
        ++end;
    if (end == rest.size() || end >= maxBytes) {
        in.kind = end < maxBytes ? SocketcandInput::Kind::Incomplete : SocketcandInput::Kind::TooLong;
        in.consumed = start;
        return in;
    }
    in.kind = SocketcandInput::Kind::Garbage;
    in.text = rest.first(end).toByteArray();
    // A line end is taken along, but a "<" is left to start the next command: "abc\n" consumes 4
    // bytes, "abc<" consumes 3.
    in.consumed = start + end + (rest[end] == '\n' ? 1 : 0);
    return in;
}
