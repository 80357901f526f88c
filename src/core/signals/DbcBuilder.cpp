/*
 * Builds a Database from the statements of a ".dbc" file, each handed over as the text after its
 * keyword together with its line number. Message and Signal append definitions, the statements
 * that refer to them look them up and fill in more, and Finish applies defaults, connects switches
 * and hands the content to the Database. Per message, m_extra holds what only the builder needs,
 * at the same index as in m_content.messages, and its signals run parallel to the message's own. A
 * definition has to come before the statements that use it, and Finish comes last because it moves
 * the content away. A statement that can't be used is reported through Problem, and building goes
 * on with the next one.
 */
#include "signals/DbcBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QtGlobal> // QT_TRANSLATE_NOOP: the kinds of problem are translated where they are shown

#include "signals/DbcCursor.h"

namespace {

constexpr std::string_view kNoNode = "Vector__XXX";
constexpr std::string_view kIndependentSignals = "VECTOR__INDEPENDENT_SIG_MSG";
constexpr uint32_t kMaxDataBits = 64 * 8;

// The attributes the database uses; every other one is passed over unread.
constexpr std::string_view kCycleTime = "GenMsgCycleTime";
constexpr std::string_view kStartValue = "GenSigStartValue";
constexpr std::string_view kFrameFormat = "VFrameFormat";
constexpr std::string_view kProtocolType = "ProtocolType";
constexpr std::string_view kJ1939FrameFormat = "J1939PG";
constexpr std::string_view kJ1939Protocol = "J1939";

std::string With(const char* text, std::string_view detail)
{
    std::string out(text);
    if (!detail.empty()) {
        // Only the first 200 bytes are quoted, so a very long name doesn't make the message just
        // as long.
        out += ": ";
        out.append(detail.substr(0, 200));
    }
    return out;
}

// Written as !(value > 0) so that NaN also ends as 0, "not sent periodically". The upper test
// comes before the rounding because a larger number would not fit an int32_t: 99.5 becomes 100,
// 1e12 becomes INT32_MAX.
int32_t CycleTimeOf(double value)
{
    if (!(value > 0))
        return 0;
    return value >= double(INT32_MAX) ? INT32_MAX : int32_t(std::lround(value));
}

// Sorted by raw value; when a value is given twice, the later text counts.
void SortValueTexts(std::vector<ValueText>& texts)
{
    // The sort has to be stable: equal raw values must stay in file order for the loop below to
    // let the later one win. 1 "A", 0 "Off", 1 "B" ends as 0 "Off", 1 "B". SignalDef::TextOf does
    // a binary search and relies on this order.
    std::stable_sort(
        texts.begin(), texts.end(), [](const ValueText& a, const ValueText& b) { return a.raw < b.raw; });
    std::vector<ValueText> unique;
    unique.reserve(texts.size());
    for (ValueText& t : texts) {
        if (!unique.empty() && unique.back().raw == t.raw)
            unique.back() = std::move(t);
        else
            unique.push_back(std::move(t));
    }
    texts = std::move(unique);
}

} // namespace

void DbcBuilder::Problem(uint64_t line, const char* kind, std::string_view detail)
{
    // Counted even when the list is full, so problemCount is the true total while the list stops
    // at kMaxProblems. The bare kind is stored beside the full text because it is the key for
    // translation.
    ++m_result.problemCount;
    if (m_result.problems.size() < DbcReadResult::kMaxProblems)
        m_result.problems.push_back({ line, With(kind, detail), kind });
}

// Takes the identifier as the file writes it, bit 31 included. The pointer is good only until
// Message appends another message, which can move the vector's elements.
MessageDef* DbcBuilder::FindMessage(uint64_t rawId)
{
    const auto it = m_messageByRawId.find(rawId);
    return it == m_messageByRawId.end() ? nullptr : &m_content.messages[it->second];
}

// Gives the signal's position in the message, or -1. A short list is searched from the front; a
// filled index means the message has reached kIndexFrom signals, and from then on the index alone
// answers.
int32_t DbcBuilder::FindSignal(uint32_t message, std::string_view name) const
{
    const MessageExtra& extra = m_extra[message];
    if (!extra.index.empty()) {
        const auto it = extra.index.find(name);
        return it == extra.index.end() ? -1 : int32_t(it->second);
    }
    for (size_t i = 0; i < extra.signals.size(); ++i) {
        if (extra.signals[i].name == name)
            return int32_t(i);
    }
    return -1;
}

void DbcBuilder::AddSignal(MessageExtra& extra, std::string_view name, uint64_t line)
{
    extra.signals.push_back({ name, line });
    const size_t n = extra.signals.size();
    // On reaching kIndexFrom the index takes in all the signals so far, and after that just the
    // new one. Skipping the first step would hide the earlier signals, since FindSignal no longer
    // scans once the index has entries.
    if (n == MessageExtra::kIndexFrom) {
        for (size_t i = 0; i < n; ++i)
            extra.index.emplace(extra.signals[i].name, uint32_t(i));
    } else if (n > MessageExtra::kIndexFrom) {
        extra.index.emplace(name, uint32_t(n - 1));
    }
}

// Reads the "identifier name" pair that several statements share and leaves the cursor behind it
// for the caller to read on. A failure is reported here and gives an empty reference, so callers
// just return without a report of their own. The pointers inside last only until the next Message.
DbcBuilder::SignalRef DbcBuilder::ReadSignalRef(DbcCursor& c, uint64_t line, const char* statement)
{
    const auto rawId = c.Unsigned();
    const std::string_view name = c.Name();
    if (!rawId || name.empty()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "无效的语句"), statement);
        return {};
    }
    const auto it = m_messageByRawId.find(*rawId);
    if (it == m_messageByRawId.end()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的报文"), std::to_string(*rawId));
        return {};
    }
    const int32_t index = FindSignal(it->second, name);
    if (index < 0) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的信号"), name);
        return {};
    }
    return { &m_content.messages[it->second], &m_extra[it->second], size_t(index) };
}

// --- definitions ---------------------------------------------------------------------------

void DbcBuilder::Message(std::string_view text, uint64_t line, size_t signalLines)
{
    m_haveMessage = true;
    // Stays set on every early return below and is cleared only once the message is stored.
    // Otherwise the signals of a refused message would be added to the message before it, as
    // Signal works on the last one stored.
    m_skipSignals = true;
    DbcCursor c(text);
    const auto number = c.Unsigned();
    // "BO_ 0x10 …": a number must end where the name begins.
    const bool numberEnds = c.Position() >= text.size() || DbcCursor::IsSpace(text[c.Position()]);
    // An unreadable number counts as 0 for now, so that the name can still be read for the pseudo
    // message test and for the report; number itself is tested further down.
    const uint64_t rawId = number.value_or(0);
    const std::string_view name = c.Name();
    // Tools keep signals that belong to no message under this pseudo message; it is no frame.
    if (name == kIndependentSignals)
        return;
    // Bit 31 is the file's mark of an extended identifier and not part of it: 2566844672 is
    // 0x98FEF100, which gives the extended identifier 0x18FEF100.
    const bool extended = (rawId & 0x80000000u) != 0;
    const uint64_t id = rawId & 0x7FFFFFFFu;
    if (!number || !numberEnds || rawId > 0xFFFFFFFFu || (extended && id > 0x1FFFFFFF)) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "报文 ID 无效"), name);
        return;
    }
    if (name.empty() || !c.Take(':')) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "报文定义无效"));
        return;
    }
    const auto dlc = c.Unsigned();
    const std::string_view sender = c.Name();
    if (!dlc || !c.AtEnd()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "报文定义无效"), name);
        return;
    }
    // Compared with bit 31 included, so a standard and an extended message may share a number. The
    // first message stays, and the signals of the repeated one are passed over with it.
    if (m_messageByRawId.count(rawId)) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "报文 ID 重复, 此报文被忽略"), name);
        return;
    }
    // Reported, but the message is kept with its length cut to 64. The cut must come before the
    // cast to uint8_t, which would turn 300 into 44.
    if (*dlc > 64)
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "报文长度超过 64 字节"), name);
    MessageDef m;
    m.signals.reserve(signalLines);
    m.id = uint32_t(id);
    m.extended = extended;
    m.name = name;
    m.dlc = uint8_t(std::min<uint64_t>(*dlc, 64));
    if (sender != kNoNode)
        m.sender = sender;
    // The size before push_back is the index the new message gets. The map, m_content.messages and
    // m_extra must grow together, because every later look-up uses one index for both lists.
    m_messageByRawId.emplace(rawId, uint32_t(m_content.messages.size()));
    m_content.messages.push_back(std::move(m));
    m_extra.push_back({});
    m_extra.back().line = line;
    m_extra.back().signals.reserve(signalLines);
    m_skipSignals = false;
}

void DbcBuilder::Signal(std::string_view text, uint64_t line)
{
    if (!m_haveMessage) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号不属于任何报文"));
        return;
    }
    if (m_skipSignals) // the message was reported, or is the pseudo message
        return;
    // A signal belongs to the message stored last, so messages and signals have to arrive in file
    // order.
    const uint32_t messageIndex = uint32_t(m_content.messages.size() - 1);
    MessageDef& message = m_content.messages.back();
    MessageExtra& extra = m_extra.back();
    DbcCursor c(text);
    SignalDef s;
    const std::string_view name = c.Name();
    if (name.empty()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号定义无效"));
        return;
    }
    auto invalid = [&] { Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号定义无效"), name); };
    if (c.Peek() != ':') {
        // "M" (the switch), "m3" (selected by value 3), "m3M" (both: extended multiplexing).
        const std::string_view mux = c.Name();
        if (mux == "M") {
            s.isMultiplexer = true;
        } else if (mux.size() >= 2 && mux[0] == 'm') {
            // The size test above makes sure back() has a character to look at. "m3M" leaves "3M",
            // then "3"; for "m3x" the number stops before the end of the digits and the signal is
            // refused.
            std::string_view digits = mux.substr(1);
            if (digits.back() == 'M') {
                s.isMultiplexer = true;
                digits.remove_suffix(1);
            }
            DbcCursor number(digits);
            const auto value = number.Unsigned();
            if (!value || number.Position() != digits.size())
                return invalid();
            s.multiplexValue = *value;
        } else {
            return invalid();
        }
    }
    if (!c.Take(':'))
        return invalid();
    const auto start = c.Unsigned();
    if (!start || !c.Take('|'))
        return invalid();
    const auto length = c.Unsigned();
    if (!length || !c.Take('@'))
        return invalid();
    const auto order = c.Unsigned();
    if (!order || *order > 1)
        return invalid();
    // The sign is required: '-' makes the signal signed, and without it there must be a '+'.
    const bool isSigned = c.Take('-');
    if (!isSigned && !c.Take('+'))
        return invalid();
    if (!c.Take('('))
        return invalid();
    const auto factor = c.Real();
    if (!factor || !c.Take(','))
        return invalid();
    const auto offset = c.Real();
    if (!offset || !c.Take(')') || !c.Take('['))
        return invalid();
    const auto minimum = c.Real();
    if (!minimum || !c.Take('|'))
        return invalid();
    const auto maximum = c.Real();
    if (!maximum || !c.Take(']'))
        return invalid();
    auto unit = c.Quoted();
    if (!unit)
        return invalid();
    // Commas are skipped wherever they stand, so receivers may be separated by commas or by
    // spaces. Anything else that isn't a name refuses the whole signal, which also keeps the loop
    // from standing still.
    while (!c.AtEnd()) {
        if (c.Take(','))
            continue;
        const std::string_view receiver = c.Name();
        if (receiver.empty())
            return invalid();
        if (receiver != kNoNode)
            s.receivers.emplace_back(receiver);
    }
    // Tested on the full number, before the cast to uint8_t below could turn 257 into a
    // valid-looking 1.
    if (*length < 1 || *length > 64) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号长度必须为 1 到 64 位"), name);
        return;
    }
    s.name = name;
    // Limited only so that the cast is well defined; a start bit this large is refused a few lines
    // down.
    s.startBit = uint32_t(std::min<uint64_t>(*start, UINT32_MAX));
    s.length = uint8_t(*length);
    s.byteOrder = *order == 1 ? ByteOrder::kIntel : ByteOrder::kMotorola;
    // The last bit, counted as the layout does: it must lie in the 64 bytes a frame can have.
    const uint64_t first = s.byteOrder == ByteOrder::kIntel ? *start : (*start / 8) * 8 + (7 - *start % 8);
    // The sum is one past the last bit, so it may equal 512: an Intel signal at bit 504 fits with
    // 8 bits and not with 9. A Motorola signal starting at bit 7 counts from 0, at bit 0 from 7.
    if (*start >= kMaxDataBits || first + *length > kMaxDataBits) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号超出 64 字节的数据"), name);
        return;
    }
    // Comes after the other checks, so a refused signal doesn't reserve its name and a later valid
    // one with that name is still accepted.
    if (FindSignal(messageIndex, name) >= 0) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号名重复, 此信号被忽略"), name);
        return;
    }
    s.isSigned = isSigned;
    s.factor = *factor;
    s.offset = *offset;
    s.minimum = *minimum;
    s.maximum = *maximum;
    s.unit = std::move(*unit);
    // Only the selecting value is known here. The switch may be defined further down in the
    // message, so switchIndex waits for ResolveMultiplexing or an SG_MUL_VAL_ statement.
    if (s.multiplexValue)
        s.switchRanges.push_back({ *s.multiplexValue, *s.multiplexValue });
    // Both lists get the signal at the same position; FindSignal searches the one and its callers
    // index the other.
    AddSignal(extra, name, line);
    message.signals.push_back(std::move(s));
}

void DbcBuilder::AttributeDefinition(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    if (c.Peek() != '"')
        c.Name(); // BU_, BO_, SG_, EV_: what the attribute belongs to
    const auto name = c.Quoted();
    const std::string_view type = c.Name();
    if (!name || type.empty()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性定义无效"));
        return;
    }
    // Only an ENUM needs remembering, because its values can be given as positions in this list,
    // which EnumName turns back into names.
    if (type != "ENUM")
        return;
    std::vector<std::string> values;
    while (!c.AtEnd()) {
        if (c.Take(','))
            continue;
        auto value = c.Quoted();
        if (!value) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性定义无效"), *name);
            return;
        }
        values.push_back(std::move(*value));
    }
    // Stored only when the whole list was readable; a repeated definition replaces the earlier
    // one.
    m_enums[*name] = std::move(values);
}

void DbcBuilder::ValueTable(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    const std::string_view name = c.Name();
    std::vector<ValueText> texts;
    if (name.empty() || !ReadValuePairs(c, texts)) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "值表无效"), name);
        return;
    }
    SortValueTexts(texts);
    // Kept by name for Values, which looks the table up at once, so a table must come before the
    // signals that use it. A second table of the same name replaces the first.
    m_tables[std::string(name)] = std::move(texts);
}

// Appends number and text pairs until the text ends. On false, out may already hold the pairs
// before the bad one, so callers drop it. No pairs at all counts as success and gives an empty
// list.
bool DbcBuilder::ReadValuePairs(DbcCursor& c, std::vector<ValueText>& out)
{
    while (!c.AtEnd()) {
        const auto raw = c.Integer();
        auto text = raw ? c.Quoted() : std::nullopt;
        if (!text)
            return false;
        out.push_back({ *raw, std::move(*text) });
    }
    return true;
}

// Accepts the value as quoted text or as a position counted from 0 in the attribute's ENUM list:
// with the values "A" and "B", 1 means "B". A position outside the list, or an attribute whose
// list hasn't been read yet, gives nullopt.
std::optional<std::string> DbcBuilder::EnumName(const std::string& attribute, DbcCursor& c)
{
    if (auto text = c.Quoted())
        return text;
    const auto index = c.Integer();
    const auto values = m_enums.find(attribute);
    if (!index || values == m_enums.end() || *index < 0 || uint64_t(*index) >= values->second.size())
        return std::nullopt;
    return values->second[size_t(*index)];
}

// --- statements that refer to definitions -----------------------------------------------------

void DbcBuilder::AttributeDefault(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    const auto name = c.Quoted();
    if (!name) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性默认值无效"));
        return;
    }
    // Defaults are only noted here and applied in Finish, so they also reach messages and signals
    // that come later in the file. Attributes with other names fall through all branches without a
    // report.
    if (*name == kCycleTime || *name == kStartValue) {
        const auto value = c.Real();
        if (!value) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性默认值无效"), *name);
            return;
        }
        (*name == kCycleTime ? m_defaults.cycleTime : m_defaults.startValue) = *value;
    } else if (*name == kFrameFormat) {
        auto value = EnumName(*name, c);
        if (!value) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性默认值无效"), *name);
            return;
        }
        m_defaults.frameFormat = std::move(*value);
    } else if (*name == kProtocolType) {
        auto value = c.Quoted();
        if (!value) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性默认值无效"), *name);
            return;
        }
        m_defaults.protocolType = std::move(*value);
    }
}

void DbcBuilder::Attribute(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    const auto name = c.Quoted();
    if (!name) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性值无效"));
        return;
    }
    // Leaves before the value is looked at, so an attribute that isn't used can't cause a report,
    // whatever its value looks like.
    if (*name != kCycleTime && *name != kStartValue && *name != kFrameFormat && *name != kProtocolType)
        return;
    auto invalid = [&] { Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "属性值无效"), *name); };
    // This attribute belongs to the whole database, so its value follows the name directly, with
    // no object keyword between.
    if (*name == kProtocolType) {
        auto value = c.Quoted();
        if (!value)
            return invalid();
        m_protocolType = std::move(*value);
        // Tells Finish that the file gives the protocol itself, so the default is not consulted,
        // whatever the value is.
        m_hasProtocolType = true;
        return;
    }
    const std::string_view object = c.Name();
    if (*name == kStartValue) {
        if (object != "SG_")
            return invalid();
        const SignalRef ref = ReadSignalRef(c, line, "BA_");
        if (!ref)
            return;
        const auto value = c.Real();
        if (!value)
            return invalid();
        ref.message->signals[ref.index].startValue = *value;
        // Keeps Finish from overwriting this value with the default.
        ref.extra->signals[ref.index].hasStartValue = true;
        return;
    }
    if (object != "BO_")
        return invalid();
    const auto rawId = c.Unsigned();
    if (!rawId)
        return invalid();
    MessageDef* m = FindMessage(*rawId);
    if (!m) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的报文"), std::to_string(*rawId));
        return;
    }
    // The message's position in its vector is also its position in m_extra.
    MessageExtra& extra = m_extra[size_t(m - m_content.messages.data())];
    if (*name == kCycleTime) {
        const auto value = c.Real();
        if (!value)
            return invalid();
        m->cycleTimeMs = CycleTimeOf(*value);
        // The flag is needed because 0 is a valid setting: with a default of 100, a message
        // explicitly given 0 stays at 0 and one without the attribute gets 100.
        extra.hasCycleTime = true;
    } else {
        auto value = EnumName(*name, c);
        if (!value)
            return invalid();
        extra.frameFormat = std::move(*value);
        extra.hasFrameFormat = true;
    }
}

void DbcBuilder::Comment(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    auto invalid = [&] { Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "注释无效")); };
    // A text with no object keyword before it is the comment of the database itself.
    if (c.Peek() == '"') {
        auto comment = c.Quoted();
        if (!comment)
            return invalid();
        m_content.comment = std::move(*comment);
        return;
    }
    const std::string_view object = c.Name();
    if (object == "BU_") {
        const std::string_view node = c.Name();
        auto comment = c.Quoted();
        if (node.empty() || !comment)
            return invalid();
        m_content.nodeComments.emplace_back(std::string(node), std::move(*comment));
    } else if (object == "BO_") {
        const auto rawId = c.Unsigned();
        // Read before either result is tested, so a malformed statement is reported as such and
        // not as an unknown message.
        auto comment = c.Quoted();
        if (!rawId || !comment)
            return invalid();
        if (MessageDef* m = FindMessage(*rawId))
            m->comment = std::move(*comment);
        else
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的报文"), std::to_string(*rawId));
    } else if (object == "SG_") {
        const SignalRef ref = ReadSignalRef(c, line, "CM_");
        // ReadSignalRef has already reported the reason; a second report would count the same
        // statement twice.
        if (!ref)
            return;
        auto comment = c.Quoted();
        if (!comment)
            return invalid();
        ref.message->signals[ref.index].comment = std::move(*comment);
    } else if (object != "EV_") {
        // Comments on environment variables (EV_) are passed over silently, as those are not kept;
        // any other keyword is reported.
        invalid();
    }
}

void DbcBuilder::Values(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    // "VAL_ <environment variable> …" names no message: environment variables are not kept.
    if (!std::isdigit(static_cast<unsigned char>(c.Peek())))
        return;
    const SignalRef ref = ReadSignalRef(c, line, "VAL_");
    if (!ref)
        return;
    SignalDef& s = ref.message->signals[ref.index];
    const char next = c.Peek();
    // What follows the signal's name decides the form: a digit or a minus sign begins a list of
    // pairs, a letter begins a table's name. Digits are excluded explicitly because they are name
    // characters too.
    if (DbcCursor::IsNameChar(next) && !std::isdigit(static_cast<unsigned char>(next))) {
        // A value table by name.
        const std::string_view table = c.Name();
        const auto it = m_tables.find(std::string(table));
        if (it == m_tables.end() || !c.AtEnd()) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的值表"), table);
            return;
        }
        // Copied, not moved, since several signals may name the same table.
        s.valueTexts = it->second;
        return;
    }
    std::vector<ValueText> texts;
    // Read into a separate list, so a malformed statement leaves the texts the signal already has.
    if (!ReadValuePairs(c, texts)) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "值描述无效"), s.name);
        return;
    }
    SortValueTexts(texts);
    s.valueTexts = std::move(texts);
}

void DbcBuilder::SignalValueType(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    const SignalRef ref = ReadSignalRef(c, line, "SIG_VALTYPE_");
    if (!ref)
        return;
    SignalDef& s = ref.message->signals[ref.index];
    // The result is ignored on purpose: the colon before the type may be there or not.
    c.Take(':');
    const auto type = c.Unsigned();
    if (!type || *type > 2 || !c.AtEnd()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "信号值类型无效"), s.name);
        return;
    }
    // The decoder reads the bits as an IEEE 754 number, which has exactly 32 or 64 bits. A signal
    // of another length keeps the type it had, an integer unless an earlier statement changed it.
    if ((*type == 1 && s.length != 32) || (*type == 2 && s.length != 64)) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "浮点信号的长度必须为 32 位 (单精度) 或 64 位 (双精度)"), s.name);
        return;
    }
    s.valueType = *type == 1 ? ValueType::kFloat : *type == 2 ? ValueType::kDouble : ValueType::kInteger;
}

void DbcBuilder::MultiplexValues(std::string_view text, uint64_t line)
{
    DbcCursor c(text);
    const SignalRef ref = ReadSignalRef(c, line, "SG_MUL_VAL_");
    if (!ref)
        return;
    SignalDef& s = ref.message->signals[ref.index];
    const std::string_view switchName = c.Name();
    const uint32_t messageIndex = uint32_t(ref.message - m_content.messages.data());
    // The switch is looked up in the signal's own message, so it must be defined before this
    // statement. A loop of switches isn't refused here; the Database leaves the signals in it out
    // of the decode order.
    const int32_t sw = FindSignal(messageIndex, switchName);
    if (sw < 0) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "未知的多路复用器"), switchName);
        return;
    }
    // Collected aside, so that a malformed list leaves the signal's earlier ranges and switch as
    // they were. "3-5, 7-7" gives {3, 5} and {7, 7}; a single value has to be written as a range
    // too.
    std::vector<SwitchRange> ranges;
    while (!c.AtEnd()) {
        if (c.Take(','))
            continue;
        const auto low = c.Unsigned();
        if (!low || !c.Take('-')) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "多路复用值无效"), s.name);
            return;
        }
        const auto high = c.Unsigned();
        if (!high || *high < *low) {
            Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "多路复用值无效"), s.name);
            return;
        }
        ranges.push_back({ *low, *high });
    }
    if (ranges.empty()) {
        Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "多路复用值无效"), s.name);
        return;
    }
    // The list replaces the {N, N} range that Signal made from "mN". The flag below keeps
    // ResolveMultiplexing from putting the message's plain switch in place of the one named here.
    s.switchIndex = sw;
    s.switchRanges = std::move(ranges);
    ref.extra->signals[ref.index].hasSwitchList = true;
}

// --- the database -------------------------------------------------------------------------------

void DbcBuilder::ResolveMultiplexing(MessageDef& m, MessageExtra& extra)
{
    // Simple multiplexing: a signal "mN" without SG_MUL_VAL_ is selected by the message's "M".
    int32_t plainSwitch = -1;
    for (size_t i = 0; i < m.signals.size(); ++i) {
        const SignalDef& s = m.signals[i];
        // Only a plain "M" qualifies. An "m3M" signal is a switch too, but is itself selected by
        // another, so it can't serve as the switch of the whole message.
        if (s.isMultiplexer && !s.multiplexValue) {
            if (plainSwitch >= 0) {
                Problem(extra.line, QT_TRANSLATE_NOOP("DbcProblem", "报文有多个多路复用器, 使用第一个"), m.name);
                // Stops at the second plain switch, so a message with several gets one report and
                // keeps the first.
                break;
            }
            plainSwitch = int32_t(i);
        }
    }
    for (size_t i = 0; i < m.signals.size(); ++i) {
        SignalDef& s = m.signals[i];
        if (!s.multiplexValue || extra.signals[i].hasSwitchList)
            continue;
        // The signal stays in the message with switchIndex -1. As it is multiplexed without a
        // switch, the Database leaves it out of the decode order.
        if (plainSwitch < 0) {
            Problem(extra.signals[i].line, QT_TRANSLATE_NOOP("DbcProblem", "信号的多路复用器不存在"), s.name);
            continue;
        }
        s.switchIndex = plainSwitch;
    }
}

std::shared_ptr<const Database> DbcBuilder::Finish()
{
    // The protocol must be settled before the loop, which uses it for each message without a frame
    // format of its own.
    const std::string& protocol = m_hasProtocolType ? m_protocolType : m_defaults.protocolType;
    m_content.j1939 = protocol == kJ1939Protocol;
    for (size_t i = 0; i < m_content.messages.size(); ++i) {
        MessageDef& m = m_content.messages[i];
        MessageExtra& extra = m_extra[i];
        // Defaults fill only what no statement has set, which can be known only now that the whole
        // file has been read.
        if (!extra.hasCycleTime && m_defaults.cycleTime)
            m.cycleTimeMs = CycleTimeOf(*m_defaults.cycleTime);
        if (m_defaults.startValue) {
            for (size_t k = 0; k < m.signals.size(); ++k) {
                if (!extra.signals[k].hasStartValue)
                    m.signals[k].startValue = m_defaults.startValue;
            }
        }
        // The message's own frame format decides; without one, a J1939 database makes its
        // extended messages parameter groups, and otherwise the default format counts.
        if (extra.hasFrameFormat)
            m.j1939 = extra.frameFormat == kJ1939FrameFormat;
        else
            m.j1939 = m_content.j1939 || m_defaults.frameFormat == kJ1939FrameFormat;
        // Only a 29-bit identifier holds a parameter group number, so a standard message never
        // counts as J1939, even when its own frame format says so.
        m.j1939 = m.j1939 && m.extended;
        ResolveMultiplexing(m, extra);
    }
    // Constructing the Database derives layouts, decode order and indexes from the finished
    // definitions. The content is moved into it, so the builder can't be used for more statements
    // afterwards.
    return std::make_shared<const Database>(std::move(m_content));
}
