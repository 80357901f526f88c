#pragma once
// A signal database like a large vehicle's, for the benchmarks: messages of 8 bytes with ten
// signals each (byte orders alternating by message, scaled, signed and not), a comment and a cycle
// time per message, value texts on every third signal and comments on every fifth. Message m has
// identifier m: standard below 0x800 (unless allExtended), extended from there on.
#include <string>

inline std::string GenerateBenchDbc(int messages, bool allExtended)
{
    // Ten lengths that fill 64 bits.
    static constexpr int kLengths[10] = { 1, 3, 4, 8, 12, 16, 2, 6, 7, 5 };
    static const char* const kScales[] = { "1,0", "0.1,-40", "0.01,-100", "0.5,0", "2,-1000" };
    static const char* const kUnits[] = { "", "km/h", "degC", "rpm", "%" };
    std::string body
        = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\nBS_:\n\nBU_: ECU_A ECU_B ECU_C\n\n";
    std::string tail = "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\nBA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n";
    for (int m = 0; m < messages; ++m) {
        const unsigned rawId = allExtended || m >= 0x800 ? (0x80000000u | unsigned(m)) : unsigned(m);
        const std::string id = std::to_string(rawId);
        const bool intel = m % 2 == 0;
        body += "BO_ " + id + " Message_" + std::to_string(m) + ": 8 ECU_A\n";
        int position = 0; // Intel: the lowest bit; Motorola: counted from the top of byte 0
        for (int s = 0; s < 10; ++s) {
            const int length = kLengths[s];
            const int start = intel ? position : (position / 8) * 8 + 7 - position % 8;
            position += length;
            const std::string name = "Signal_" + std::to_string(m) + "_" + std::to_string(s);
            body += " SG_ " + name + " : " + std::to_string(start) + "|" + std::to_string(length) + "@"
                + (intel ? "1" : "0") + (s % 3 == 1 ? "-" : "+") + " (" + kScales[s % 5] + ") [0|0] \""
                + kUnits[s % 5] + "\" ECU_B,ECU_C\n";
            if (s % 3 == 0)
                tail += "VAL_ " + id + " " + name + " 0 \"Off\" 1 \"On\" 2 \"Error\" 3 \"Not available\" ;\n";
            if (s % 5 == 0)
                tail += "CM_ SG_ " + id + " " + name + " \"Signal " + std::to_string(s) + " of message "
                    + std::to_string(m) + "\";\n";
        }
        body += "\n";
        tail += "CM_ BO_ " + id + " \"Message " + std::to_string(m) + ", sent by ECU_A\";\n";
        tail += "BA_ \"GenMsgCycleTime\" BO_ " + id + " " + std::to_string(10 * (1 + m % 10)) + ";\n";
    }
    return body + "\n" + tail;
}
