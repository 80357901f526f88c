#pragma once
// The texts of socketcand's raw mode, server side: frames written as
// "< frame ID SEC.USEC DATA >" and the commands a client sends, each one "< … >".
#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "channel/CanFrame.h"

// Longest frame line: "< frame " + 8 digits + " " + 20-digit seconds + ".uuuuuu" + " " + 16 + " >".
constexpr size_t kFrameLineMax = 80;

// Writes one frame line into `out` (kFrameLineMax bytes) and returns its length. The identifier has
// 3 hex digits for a standard frame and 8 for an extended one; a standard frame whose identifier does
// not fit 11 bits gets 8 digits too, so no digit is cut off. The data is upper-case hex without
// spaces; a remote frame carries none. The space before ">" stays when there is no data.
size_t FormatFrameLine(const CanFrame& frame, int64_t wallUs, char* out);

struct SocketcandCommand {
    enum class Kind { Open, RawMode, Send, Echo, Bad };
    Kind kind = Kind::Bad;
    QByteArray bus; // Open: the bus name
    CanFrame frame; // Send: the frame to send (bSend 0; the link marks it)
    QByteArray error; // Bad: why, for "< error … >"
};

// One command, the text between "<" and ">". `send`: an identifier of more than 3 digits or above
// 7FF is extended; the length is 0 to 8 and as many data bytes of 1 or 2 hex digits follow.
SocketcandCommand ParseSocketcandCommand(QByteArrayView text);

// What the front of a client's input holds.
struct SocketcandInput {
    enum class Kind {
        Command, // "< … >": `text` is what lies between the brackets
        Garbage, // text outside any "< … >", up to the next "<" or line end
        Incomplete, // the rest has not arrived yet
        TooLong, // more than maxBytes without an end
    };
    Kind kind = Kind::Incomplete;
    QByteArray text;
    qsizetype consumed = 0; // bytes to take off the front (whitespace before it included)
};

// TCP is a stream: a command may arrive in pieces or several in one read, so commands are cut out
// of what has been read so far.
SocketcandInput NextSocketcandInput(QByteArrayView buffer, qsizetype maxBytes);
