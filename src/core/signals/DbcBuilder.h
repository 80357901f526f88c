#pragma once
// What the DBC reader makes of each statement it finds: it hands a statement's text (after its
// keyword, without the closing ";") to the member of its kind. Definitions come first (BO_, SG_,
// BA_DEF_, BA_DEF_DEF_, VAL_TABLE_); the reader keeps the statements that refer to them (CM_, BA_,
// VAL_, SIG_VALTYPE_, SG_MUL_VAL_) until the whole file is read, since a file may write them in
// any order. A statement that cannot be used is reported with its line and changes nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "signals/Database.h"
#include "signals/DbcReader.h"

class DbcBuilder {
public:
    explicit DbcBuilder(DbcReadResult& result)
        : m_result(result)
    {
    }

    // kind: a literal marked for translation in the context "DbcProblem"; detail: the name or
    // text it is about (cut to 200 bytes), or nothing.
    void Problem(uint64_t line, const char* kind, std::string_view detail = {});

    // Definitions.
    // signalLines: how many SG_ lines follow, so the message's signals are allocated once.
    void Message(std::string_view text, uint64_t line, size_t signalLines = 0);
    void Signal(std::string_view text, uint64_t line); // of the last message
    void AttributeDefinition(std::string_view text, uint64_t line);
    void AttributeDefault(std::string_view text, uint64_t line);
    void ValueTable(std::string_view text, uint64_t line);

    // Statements that refer to messages and signals; after every definition.
    void Comment(std::string_view text, uint64_t line);
    void Attribute(std::string_view text, uint64_t line);
    void Values(std::string_view text, uint64_t line);
    void SignalValueType(std::string_view text, uint64_t line);
    void MultiplexValues(std::string_view text, uint64_t line);

    // Applies defaults and multiplexing and makes the database.
    std::shared_ptr<const Database> Finish();

private:
    struct MessageExtra {
        bool hasCycleTime = false;
        bool hasFrameFormat = false;
        std::string frameFormat; // VFrameFormat, by name
        uint64_t line = 0;
        // Per signal, in the message's order. The name is a view into the file's text (which
        // outlives the builder); names are looked up in order while a message has few signals,
        // through an index built once it has many.
        struct SignalExtra {
            std::string_view name;
            uint64_t line = 0;
            bool hasStartValue = false;
            bool hasSwitchList = false; // SG_MUL_VAL_ named this signal's switch
        };
        std::vector<SignalExtra> signals;
        std::unordered_map<std::string_view, uint32_t> index;
        static constexpr size_t kIndexFrom = 32;
    };
    struct Defaults {
        std::optional<double> cycleTime;
        std::optional<double> startValue;
        std::string frameFormat;
        std::string protocolType;
    };
    // A signal named in a statement: message index and signal index, or nothing after reporting.
    struct SignalRef {
        MessageDef* message = nullptr;
        MessageExtra* extra = nullptr;
        size_t index = 0;
        explicit operator bool() const { return message != nullptr; }
    };

    MessageDef* FindMessage(uint64_t rawId);
    int32_t FindSignal(uint32_t message, std::string_view name) const;
    void AddSignal(MessageExtra& extra, std::string_view name, uint64_t line);
    // Reads "<message id> <signal name>" and finds them; reports what is unknown.
    SignalRef ReadSignalRef(class DbcCursor& c, uint64_t line, const char* statement);
    std::optional<std::string> EnumName(const std::string& attribute, class DbcCursor& c);
    bool ReadValuePairs(class DbcCursor& c, std::vector<ValueText>& out);
    void ResolveMultiplexing(MessageDef& m, MessageExtra& extra);

    DbcReadResult& m_result;
    DatabaseContent m_content;
    std::vector<MessageExtra> m_extra;
    std::unordered_map<uint64_t, uint32_t> m_messageByRawId; // the id as written, bit 31 included
    bool m_skipSignals = false; // the last BO_ was not taken: its SG_ lines go with it
    bool m_haveMessage = false;
    Defaults m_defaults;
    std::unordered_map<std::string, std::vector<std::string>> m_enums; // ENUM attributes' value names
    std::unordered_map<std::string, std::vector<ValueText>> m_tables; // VAL_TABLE_
    std::string m_protocolType;
    bool m_hasProtocolType = false;
};
