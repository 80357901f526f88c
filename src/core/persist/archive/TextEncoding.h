#pragma once
// The encodings texts have in stored documents. This program writes UTF-8. The same documents
// written on Chinese Windows hold their texts in the ANSI code page there, GBK, which GB18030
// extends to the whole of Unicode; such a document reads and writes back as GB18030, so a project
// can go back and forth between the two systems with its bytes intact.
#include <string>
#include <string_view>

namespace Daziv {

enum class TextEncoding { Utf8, Gb18030 };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8 (pure ASCII included), else GB18030.
TextEncoding DetectTextEncoding(std::string_view bytes);

// GB18030 to UTF-8. A byte sequence that is not GB18030 becomes U+FFFD.
std::string Gb18030ToUtf8(std::string_view bytes);
// Windows-1252 (what Western Windows tools write) to UTF-8; every byte has a character (the five
// bytes the code page leaves free become the C1 controls of the same number, as browsers read them).
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 to GB18030; every character has a GB18030 form. Invalid UTF-8 becomes U+FFFD.
std::string Utf8ToGb18030(std::string_view utf8);

// Text as stored in a document of the given encoding, and back.
std::string DecodeText(std::string_view stored, TextEncoding encoding);
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

// The converters behind the two functions above: Qt's when this Qt build knows GB18030 (Debian's
// does, through ICU), else glibc's iconv. Both are exposed so each can be checked on its own.
enum class Gb18030Converter { Qt, Iconv };
bool QtKnowsGb18030();
std::string Gb18030ToUtf8(std::string_view bytes, Gb18030Converter converter);
std::string Utf8ToGb18030(std::string_view utf8, Gb18030Converter converter);

}  // namespace Daziv
