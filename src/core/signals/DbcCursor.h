#pragma once
// The tokens of one DBC statement, read in place: identifiers, numbers and quoted texts. Every
// read first passes over white space (line breaks included: a statement may span lines) and
// returns nothing, moving nowhere, when the next token is not of the kind asked for.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

class DbcCursor {
public:
    explicit DbcCursor(std::string_view text)
        : m_text(text)
    {
    }

    static bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    // Names are C identifiers in a sound file; bytes of UTF-8 (or any non-ASCII) are taken too,
    // since tools let users write names in their own script.
    static bool IsNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || static_cast<unsigned char>(c) >= 0x80;
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool AtEnd()
    {
        SkipSpace();
        return m_pos >= m_text.size();
    }
    char Peek()
    {
        SkipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    bool Take(char c)
    {
        if (Peek() != c || m_pos >= m_text.size())
            return false;
        ++m_pos;
        return true;
    }

    // A run of name characters; empty when none is next.
    std::string_view Name()
    {
        SkipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    std::optional<uint64_t> Unsigned()
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '+')
            return Digits(m_pos + 1);
        return Digits(m_pos);
    }

    // An integer, or a real number with no fraction ("3.0", as some tools write integers);
    // a value beyond INT64_MAX up to UINT64_MAX is kept as its two's complement pattern.
    std::optional<int64_t> Integer()
    {
        SkipSpace();
        const size_t start = m_pos;
        size_t at = start;
        bool negative = false;
        if (at < m_text.size() && (m_text[at] == '-' || m_text[at] == '+'))
            negative = m_text[at++] == '-';
        if (const auto magnitude = Digits(at); magnitude && !NumberGoesOn()) {
            if (!negative)
                return int64_t(*magnitude);
            if (*magnitude <= uint64_t(INT64_MAX) + 1)
                return int64_t(~*magnitude + 1);
            m_pos = start;
            return std::nullopt;
        }
        m_pos = start;
        const auto real = Real();
        if (!real || *real != std::trunc(*real) || std::fabs(*real) >= 9.2e18) {
            m_pos = start;
            return std::nullopt;
        }
        return int64_t(*real);
    }

    // A finite real number ("1", "-0.5", "1E-005", "+3").
    std::optional<double> Real()
    {
        SkipSpace();
        size_t at = m_pos;
        if (at < m_text.size() && m_text[at] == '+')
            ++at;
        double value = 0;
        const char* end = m_text.data() + m_text.size();
        const auto [ptr, error] = std::from_chars(m_text.data() + at, end, value);
        if (error != std::errc() || !std::isfinite(value))
            return std::nullopt;
        m_pos = size_t(ptr - m_text.data());
        return value;
    }

    // A text in double quotes; \" stands for a quote and \\ for a backslash. nullopt when no
    // quote is next or the text does not end (the cursor then stays before the quote).
    std::optional<std::string> Quoted()
    {
        if (Peek() != '"')
            return std::nullopt;
        std::string out;
        const char* text = m_text.data();
        const size_t size = m_text.size();
        size_t at = m_pos + 1;
        size_t quote = 0; // the first '"' at or after at, once found
        bool haveQuote = false;
        for (;;) {
            // Runs of plain characters are copied whole; each byte is looked at once or twice.
            if (!haveQuote || quote < at) {
                const void* q = at < size ? std::memchr(text + at, '"', size - at) : nullptr;
                if (!q)
                    return std::nullopt;
                quote = size_t(static_cast<const char*>(q) - text);
                haveQuote = true;
            }
            const void* b = std::memchr(text + at, '\\', quote - at);
            if (!b) {
                out.append(text + at, quote - at);
                m_pos = quote + 1;
                return out;
            }
            const size_t slash = size_t(static_cast<const char*>(b) - text);
            out.append(text + at, slash - at);
            const bool escape = slash + 1 < size && (text[slash + 1] == '"' || text[slash + 1] == '\\');
            out.push_back(text[escape ? slash + 1 : slash]);
            at = slash + (escape ? 2 : 1);
        }
    }

    size_t Position() const { return m_pos; }

private:
    // Decimal digits from at, no sign; moves past them.
    std::optional<uint64_t> Digits(size_t at)
    {
        uint64_t value = 0;
        const char* begin = m_text.data() + at;
        const char* end = m_text.data() + m_text.size();
        if (at >= m_text.size() || *begin < '0' || *begin > '9')
            return std::nullopt;
        const auto [ptr, error] = std::from_chars(begin, end, value);
        if (error != std::errc())
            return std::nullopt;
        m_pos = size_t(ptr - m_text.data());
        return value;
    }
    // The number just read continues as a real number ("3.0", "1e3").
    bool NumberGoesOn() const
    {
        return m_pos < m_text.size()
            && (m_text[m_pos] == '.' || m_text[m_pos] == 'e' || m_text[m_pos] == 'E');
    }

    std::string_view m_text;
    size_t m_pos = 0;
};
