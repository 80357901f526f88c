#pragma once
// Small databases built by hand for the tests of what uses decoded signals (filters, CSV): no file
// and no reader involved, so any text (commas, quotes, line ends) can be put in a name or unit.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "channel/CanFrame.h"
#include "signals/SignalDatabases.h"

namespace hand_built {

// An Intel (little endian) signal.
inline SignalDef Signal(const std::string& name, uint32_t startBit, uint8_t length, double factor = 1,
    double offset = 0, const std::string& unit = {}, bool isSigned = false)
{
    SignalDef s;
    s.name = name;
    s.startBit = startBit;
    s.length = length;
    s.factor = factor;
    s.offset = offset;
    s.unit = unit;
    s.isSigned = isSigned;
    return s;
}

// A signal selected by switch value `value` of the message's multiplexer at index `switchIndex`.
inline SignalDef Multiplexed(SignalDef s, int32_t switchIndex, uint64_t value)
{
    s.switchIndex = switchIndex;
    s.multiplexValue = value;
    s.switchRanges = { { value, value } };
    return s;
}

inline MessageDef Message(uint32_t id, bool extended, const std::string& name, std::vector<SignalDef> signals,
    bool j1939 = false)
{
    MessageDef m;
    m.id = id;
    m.extended = extended;
    m.name = name;
    m.dlc = 8;
    m.j1939 = j1939;
    m.signals = std::move(signals);
    return m;
}

inline std::shared_ptr<const SignalDatabases> Databases(std::vector<std::vector<MessageDef>> databases)
{
    std::vector<DatabaseFile> files;
    for (auto& messages : databases) {
        DatabaseContent content;
        content.messages = std::move(messages);
        DatabaseFile file;
        file.path = QStringLiteral("/hand/built_%1.dbc").arg(files.size() + 1);
        file.database = std::make_shared<const Database>(std::move(content));
        files.push_back(std::move(file));
    }
    return std::make_shared<const SignalDatabases>(std::move(files));
}

inline CanFrame Frame(uint32_t id, bool extended, std::initializer_list<uint8_t> data, bool send = false,
    bool remote = false)
{
    CanFrame f;
    f.bSend = send;
    f.bExtended = extended;
    f.bRemote = remote;
    f.byId[0] = uint8_t(id >> 24);
    f.byId[1] = uint8_t(id >> 16);
    f.byId[2] = uint8_t(id >> 8);
    f.byId[3] = uint8_t(id);
    f.nLen = uint8_t(data.size());
    int i = 0;
    for (uint8_t b : data)
        f.byData[i++] = b;
    return f;
}

} // namespace hand_built
