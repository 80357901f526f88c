#pragma once
// Reading ".dbc" signal databases. The reader never trusts the bytes: a line it cannot read is
// reported with its number and skipped, the rest of the file is used, sections it has no use for
// (NS_, BS_, BU_, EV_, SGTYPE_, BO_TX_BU_, SIG_GROUP_, ENVVAR_DATA_, …) are passed over without a
// word, and no input makes it crash, loop or read outside the bytes. It parses the text in place
// (no regular expressions, no string per token), so a database of 50,000 signals reads in tens of
// milliseconds.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "signals/Database.h"

// How the file's texts (names, units, comments, value texts) are encoded.
enum class DbcEncoding : uint8_t {
    kAuto, // UTF-8 when the bytes are valid UTF-8, else Windows-1252 (what Western tools write)
    kGbk, // the user says so: Chinese Windows' code page 936 (read as GB18030, which extends it)
};

struct DbcProblem {
    uint64_t line = 0; // from 1
    std::string text; // what was wrong, for the user (Chinese, like the capture readers' issues)
    // The text's kind of problem, untranslated (context "DbcProblem"): the text is this kind,
    // then ": " and the detail when there is one. A window in another language translates it.
    const char* kind = nullptr;
};

struct DbcReadResult {
    std::shared_ptr<const Database> database; // null only when error is set
    std::vector<DbcProblem> problems; // the first kMaxProblems, in file order
    uint64_t problemCount = 0; // all of them, also those not kept
    std::string error; // not empty: the file could not be read at all

    static constexpr size_t kMaxProblems = 1000;
    bool ok() const { return error.empty(); }
};

// "第 12 行: …", as the user is shown a problem.
std::string DbcProblemText(const DbcProblem& problem);

// Files larger than this are refused: a real database has a few MiB at most.
constexpr int64_t kMaxDbcBytes = int64_t(64) << 20;

// Reads a database from the file's bytes. Always gives a database (perhaps with no messages).
DbcReadResult ReadDbc(std::string_view bytes, DbcEncoding encoding = DbcEncoding::kAuto);

// Reads a file; what is not a regular file (a folder, a FIFO, a device) or is larger than
// kMaxDbcBytes is refused with error set.
DbcReadResult ReadDbcFile(const QString& path, DbcEncoding encoding = DbcEncoding::kAuto);
