#pragma once
// What the signal tests share: running a program, writing a file, reading a database from text.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "signals/DbcReader.h"
#include "signals/SignalDecoder.h"

inline bool WriteFile(const QString& path, std::string_view bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

inline std::string AllProblems(const DbcReadResult& read)
{
    std::string text;
    for (const DbcProblem& p : read.problems)
        text += DbcProblemText(p) + '\n';
    return text;
}

// The database of a text that must read without a problem.
inline std::shared_ptr<const Database> CleanDatabase(std::string_view dbc)
{
    DbcReadResult read = ReadDbc(dbc);
    EXPECT_EQ(read.error, "");
    for (const DbcProblem& p : read.problems)
        ADD_FAILURE() << DbcProblemText(p);
    return read.database;
}

// The signals a message decodes from data, by name: "name=physical" in decode order, with
// " [text]" and " (out of range)" where they apply.
inline std::string DescribeDecode(const MessageDef& m, std::vector<uint8_t> data)
{
    std::vector<DecodedSignal> out(m.signals.size());
    const size_t n = DecodeSignals(m, data.data(), data.size(), out);
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        if (!text.empty())
            text += ' ';
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", out[i].physical);
        text += m.signals[out[i].signal].name + '=' + number;
        if (out[i].text)
            text += " [" + *out[i].text + ']';
        if (out[i].outOfRange)
            text += " (out of range)";
    }
    return text;
}
