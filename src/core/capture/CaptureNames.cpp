/*
 * Derives interface names and file paths from window names, folders and part numbers by string
 * work alone, without touching the file system.
 */
#include "capture/CaptureNames.h"

namespace {

constexpr std::string_view kWindowSuffix = ".show";
constexpr size_t kMaxInterfaceName = 15;

std::string_view WithoutSuffix(std::string_view name)
{
    // The size test comes first, as the subtraction would wrap for a shorter name.
    if (name.size() >= kWindowSuffix.size()
        && name.substr(name.size() - kWindowSuffix.size()) == kWindowSuffix)
        name.remove_suffix(kWindowSuffix.size());
    return name;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string SafeInterfaceName(std::string_view windowName, int number)
{
    std::string kept;
    // Works byte by byte, so the bytes of a multi-byte UTF-8 character all fall outside the ranges
    // and are dropped.
    for (char c : WithoutSuffix(windowName)) {
        if (IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-')
            kept.push_back(c);
    }
    if (kept.empty())
        kept = "brelvo" + std::to_string(number < 0 ? 0 : number);
    else if (!IsLetter(kept.front()))
        kept = "brelvo" + kept;
    // Cut last so that the prefix counts too: "123456789012" becomes "brelvo123456789". Long names
    // that differ only after the cut end up equal.
    if (kept.size() > kMaxInterfaceName)
        kept.resize(kMaxInterfaceName);
    return kept;
}

std::string CaptureFilePath(const std::string& folder, std::string_view windowName, CaptureFormat format)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    path.append(WithoutSuffix(windowName));
    path.append(FormatInfo(format).extension);
    return path;
}

std::string RolledFilePath(const std::string& path, int part)
{
    if (part <= 1)
        return path;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: part 2 of "logs.d/trace" is "logs.d/trace_002".
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size(); // no extension (a leading dot is part of the name)
    std::string number = std::to_string(part);
    // Pads to three digits, 12 to "012"; a part from 1000 on keeps its full number.
    if (number.size() < 3)
        number.insert(0, 3 - number.size(), '0');
    return path.substr(0, dot) + "_" + number + path.substr(dot);
}
