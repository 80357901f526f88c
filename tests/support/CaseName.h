#pragma once
// Names of parameterised cases. gtest takes only letters, digits and underscores in a name, and
// ctest shows a case named by digits alone as its parameter's bytes, so every table names its cases:
//   CaseName("window, ok")               → "window__ok"
//   CaseName("")                         → "empty"
//   TextCaseName("port", "-1", false)    → "port__1_refused"
#include <cctype>
#include <string>
#include <string_view>

inline std::string CaseName(std::string_view text)
{
    if (text.empty())
        return "empty";
    std::string name(text);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// A case named by what is typed and whether it is accepted.
inline std::string TextCaseName(std::string_view what, std::string_view text, bool accepted)
{
    return std::string(what) + '_' + CaseName(text) + (accepted ? "_accepted" : "_refused");
}

// A gtest name generator for tables whose rows carry a `label`.
struct ByLabel {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.label);
    }
};
