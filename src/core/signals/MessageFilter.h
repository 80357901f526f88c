#pragma once
// Frames by the message they carry, from the window's signal databases. The text the user types
// is a list of terms separated by commas, semicolons or blanks, any of which lets a frame through:
//   EngineData                 frames of that message
//   EngineData.Speed           ... that carry the signal (a multiplexed signal is not in every one)
//   EngineData.Speed>3000      ... whose signal's physical value meets the condition: < <= > >= == !=
//                              ("=" is taken for "=="), against a decimal number ("-12.5", "1e3")
// Names are matched exactly, as the database spells them. Values that agree to nine significant
// digits count as equal, so the rounding of the scaling never decides (0.1 * 30 is 3).
// A term naming nothing the databases know, or a condition that cannot be read, says why.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel/CanFrame.h"
#include "signals/SignalDatabases.h"

enum class CompareOp : uint8_t { kNone, kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual };

struct MessageTerm {
    const MessageDef* message = nullptr;
    int32_t signal = -1; // index in message->signals; -1: the message alone
    CompareOp op = CompareOp::kNone; // kNone: the signal only has to be there
    double value = 0;

    // The condition on a physical value.
    bool Holds(double physical) const;
};

struct MessageFilterResult {
    std::vector<MessageTerm> terms; // empty text: no terms
    QString error; // empty when the text was read
    bool Ok() const { return error.isEmpty(); }
};

// Reads the text against databases (nullptr: none loaded, so any name is an error).
MessageFilterResult ParseMessageFilter(const QString& text, const SignalDatabases* databases);

class MessageFilter {
public:
    std::shared_ptr<const SignalDatabases> databases; // the terms point into these; kept alive
    std::vector<MessageTerm> terms; // empty: every frame; else any term matches

    bool IsActive() const { return !terms.empty(); }
    // The frame's message is one of the terms' (the first database that knows the frame decides,
    // as everywhere), and for a term with a signal, the frame carries it with a value that meets
    // the condition. Decodes the frame only for a term with a signal.
    bool Matches(const CanFrame& frame) const;
};
