#pragma once
// Texts as Chinese Windows stores them (code page 936, GBK, which GB18030 extends) beside their
// UTF-8 form, written out byte by byte so that no converter under test made them.
#include <ostream>
#include <string>
#include <string_view>

struct CodePageSample {
    const char* name;  // for test names
    std::string_view gb18030;
    std::string_view utf8;
};

inline void PrintTo(const CodePageSample& sample, std::ostream* os) { *os << sample.name; }

inline constexpr CodePageSample kProjectName{"project_name", "\xB2\xE2\xCA\xD4", "测试"};
inline constexpr CodePageSample kWindowName{"window_name", "\xB2\xE2\xCA\xD4_1.show", "测试_1.show"};
inline constexpr CodePageSample kDataText{"data_text", "\xD6\xD0\xCE\xC4", "中文"};
// A GBK character whose second byte is a backslash: JSON text escapes it.
inline constexpr CodePageSample kBackslashTrail{"backslash_second_byte", "\x95\x5C", "昞"};

inline constexpr CodePageSample kCodePageSamples[] = {
    kProjectName,
    kWindowName,
    kDataText,
    kBackslashTrail,
    {"ascii", "demo_1.show", "demo_1.show"},
    {"four_byte_form", "\x81\x30\x81\x30", "\xC2\x80"},  // U+0080, beyond GBK
    {"outside_the_bmp", "\x94\x39\xFC\x36", "😀"},
    {"mixed", "a\xB5\xE7\xBB\xFA b", "a电机 b"},
};
