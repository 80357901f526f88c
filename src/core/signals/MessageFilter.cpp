/*
 * Turns a filter text into terms and tests frames against them. ParseMessageFilter runs a Reader,
 * whose methods share one position that moves through the text until the end or the first error.
 * The terms it gives point into the databases, so these must outlive them. MessageFilter::Matches
 * finds the frame's message, compares it with each term's by pointer, decodes the signals once if
 * a term asks for one, and leaves the comparison of values to MessageTerm::Holds.
 */
#include "signals/MessageFilter.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "signals/SignalDecoder.h"

namespace {

bool IsSeparator(QChar c)
{
    // Full-width punctuation too: a Chinese input method types "，" and "；".
    return c.isSpace() || c == u',' || c == u';' || c == u'，' || c == u'；';
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsOperatorChar(QChar c)
{
    return c == u'<' || c == u'>' || c == u'=' || c == u'!';
}

class Reader {
public:
    Reader(const QString& text, const SignalDatabases* databases)
        : m_text(text)
        , m_databases(databases)
    {
    }

    MessageFilterResult Read()
    {
        MessageFilterResult result;
        // Each round ends at the text's end, with an error, or after ReadTerm has taken at least
        // one name character, so the loop always moves on.
        while (true) {
            SkipSeparators();
            if (AtEnd())
                break;
            MessageTerm term;
            const QString error = ReadTerm(term);
            if (!error.isEmpty()) {
                // Terms read before the error stay in the result, so a caller has to look at Ok()
                // before using them.
                result.error = error;
                return result;
            }
            result.terms.push_back(term);
        }
        return result;
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    // At the end this is a null character, which is no name, operator or separator character, so
    // callers can test it without asking AtEnd first.
    QChar Peek() const { return AtEnd() ? QChar() : m_text.at(m_at); }
    void SkipSeparators()
    {
        while (!AtEnd() && IsSeparator(Peek()))
            ++m_at;
    }
    void SkipBlanks()
    {
        while (!AtEnd() && Peek().isSpace())
            ++m_at;
    }
    QString ReadName()
    {
        const qsizetype start = m_at;
        while (!AtEnd() && IsNameChar(Peek()))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }
    QString BadCharacter() const
    {
        return QCoreApplication::translate("MessageFilter", "第%1个字符“%2”无法识别").arg(m_at + 1).arg(Peek());
    }
    // After a term: the end, a separator or the next term.
    QString EndOfTerm() const
    {
        if (AtEnd() || IsSeparator(Peek()))
            return {};
        return BadCharacter();
    }

    QString ReadTerm(MessageTerm& term)
    {
        const QString message = ReadName();
        if (message.isEmpty())
            return BadCharacter();
        if (!m_databases || m_databases->Empty())
            return QCoreApplication::translate("MessageFilter", "没有载入数据库，无法按报文名筛选");
        const std::string name = message.toStdString();
        for (const DatabaseFile& file : m_databases->Files()) {
            // The assignment is meant: the first database with the name ends the search. A message
            // of the same name in a later one is a different pointer, which Matches does not take
            // for this term.
            if (file.database && (term.message = file.database->FindByName(name)))
                break;
        }
        if (!term.message)
            return QCoreApplication::translate("MessageFilter", "没有名为“%1”的报文").arg(message);
        // A condition needs a signal: in "EngineData>5" the ">" reaches EndOfTerm and is reported
        // as an unreadable character.
        if (Peek() != u'.')
            return EndOfTerm();
        ++m_at;
        const QString signal = ReadName();
        if (signal.isEmpty())
            return QCoreApplication::translate("MessageFilter", "“%1.”后缺少信号名").arg(message);
        const auto& defs = term.message->signals;
        const std::string signalName = signal.toStdString();
        const auto found = std::find_if(
            defs.begin(), defs.end(), [&](const SignalDef& s) { return s.name == signalName; });
        if (found == defs.end())
            return QCoreApplication::translate("MessageFilter", "报文“%1”没有名为“%2”的信号").arg(message, signal);
        term.signal = int32_t(found - defs.begin());

        // Blanks may lead to an operator or to the next term. In "A.B > 5" they are passed over;
        // in "A.B C.D" the position goes back to the blank, as EndOfTerm would otherwise meet the
        // "C" and report it.
        const qsizetype afterName = m_at;
        SkipBlanks();
        if (!IsOperatorChar(Peek())) {
            m_at = afterName; // blanks after the name end the term
            return EndOfTerm();
        }
        const QString subject = message + u'.' + signal;
        const qsizetype opStart = m_at;
        // Takes the whole run of operator characters, so "=>" is refused as one unknown operator
        // instead of being read as "=" with a bad number after it.
        while (!AtEnd() && IsOperatorChar(Peek()))
            ++m_at;
        const QString op = m_text.mid(opStart, m_at - opStart);
        if (op == QLatin1String("<"))
            term.op = CompareOp::kLess;
        else if (op == QLatin1String("<="))
            term.op = CompareOp::kLessEqual;
        else if (op == QLatin1String(">"))
            term.op = CompareOp::kGreater;
        else if (op == QLatin1String(">="))
            term.op = CompareOp::kGreaterEqual;
        else if (op == QLatin1String("==") || op == QLatin1String("="))
            term.op = CompareOp::kEqual;
        else if (op == QLatin1String("!="))
            term.op = CompareOp::kNotEqual;
        else
            return QCoreApplication::translate("MessageFilter", "“%1”不是比较符：可用 <、<=、>、>=、==、!=").arg(op);
        SkipBlanks();
        const qsizetype numberStart = m_at;
        // The number runs to the next separator, and a comma is one: "A.B>1,5" compares with 1 and
        // then reads "5" as a new term. Anything else, such as "5x", stays in one piece and fails
        // the conversion below.
        while (!AtEnd() && !IsSeparator(Peek()))
            ++m_at;
        const QString number = m_text.mid(numberStart, m_at - numberStart);
        if (number.isEmpty())
            return QCoreApplication::translate("MessageFilter", "“%1%2”后缺少数值").arg(subject, op);
        bool ok = false;
        term.value = QLocale::c().toDouble(number, &ok);
        if (!ok || !std::isfinite(term.value))
            return QCoreApplication::translate("MessageFilter", "“%1”不是数值").arg(number);
        return {};
    }

    // A reference, not a copy: the text has to live as long as the Reader, which
    // ParseMessageFilter ensures by using it within one expression.
    const QString& m_text;
    const SignalDatabases* m_databases;
    qsizetype m_at = 0;
};

// Equal to nine significant digits.
bool NearlyEqual(double a, double b)
{
    // The tolerance grows with the larger value: at 3000 it is 3e-6, so 3000.000001 still equals
    // 3000. The 1.0 keeps it from shrinking below 1e-9, without which a tiny rounding error would
    // never equal 0.
    return std::fabs(a - b) <= 1e-9 * std::max({ 1.0, std::fabs(a), std::fabs(b) });
}

} // namespace

bool MessageTerm::Holds(double physical) const
{
    // Equality is settled first so that "<" and "<=" differ for values within the tolerance. A
    // physical value that is not a number equals nothing and fails each comparison except "!=".
    const bool equal = NearlyEqual(physical, value);
    switch (op) {
    case CompareOp::kNone:
        return true;
    case CompareOp::kLess:
        return physical < value && !equal;
    case CompareOp::kLessEqual:
        return physical < value || equal;
    case CompareOp::kGreater:
        return physical > value && !equal;
    case CompareOp::kGreaterEqual:
        return physical > value || equal;
    case CompareOp::kEqual:
        return equal;
    case CompareOp::kNotEqual:
        return !equal;
    }
    return false;
}

MessageFilterResult ParseMessageFilter(const QString& text, const SignalDatabases* databases)
{
    return Reader(text, databases).Read();
}

bool MessageFilter::Matches(const CanFrame& frame) const
{
    if (terms.empty())
        return true;
    if (!databases)
        return false;
    const DatabaseMatch match = databases->Find(IdentifierOf(frame), frame.bExtended != 0);
    if (!match)
        return false;
    // The decode is made once, for the first term that needs it.
    constexpr size_t kOnStack = 64;
    DecodedSignal onStack[kOnStack];
    std::vector<DecodedSignal> onHeap;
    std::span<const DecodedSignal> decoded;
    bool isDecoded = false;
    for (const MessageTerm& term : terms) {
        if (term.message != match.message)
            continue;
        // Tested before the remote check, so a remote frame still passes a term that names only
        // its message.
        if (term.signal < 0)
            return true;
        if (frame.bRemote)
            continue; // no data, no signals
        if (!isDecoded) {
            // Up to 64 signals fit the stack array, which spares an allocation for each frame
            // tested; a message with 65 uses the vector. Both are declared outside the loop
            // because decoded points into one of them for later terms too.
            const size_t room = match.message->signals.size();
            std::span<DecodedSignal> out(onStack, kOnStack);
            if (room > kOnStack) {
                onHeap.resize(room);
                out = onHeap;
            }
            decoded = out.first(DecodeSignals(*match.message, frame.byData, std::min<size_t>(frame.nLen, 8), out));
            isDecoded = true;
        }
        // Entries are matched by the signal index they carry, not by their position. A signal the
        // decode did not give lets no term hold, not even one with "!=".
        for (const DecodedSignal& s : decoded) {
            if (s.signal == uint32_t(term.signal) && term.Holds(s.physical))
                return true;
        }
    }
    return false;
}
