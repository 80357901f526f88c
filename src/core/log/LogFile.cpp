#include "log/LogFile.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The shared file number and the lock that makes "look at the size, maybe move on" one step for
// all loggers, so two workers never skip a number or race on the reset.
std::mutex s_sequenceLock;
int s_nFileSequence = 1;

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

std::string LogDayFolder(const std::string& folder, std::time_t now)
{
    std::tm local {};
    localtime_r(&now, &local);
    // An empty folder gives a day folder relative to the current directory, never one at the root.
    const std::string base = folder.empty() ? std::string() : folder + '/';
    return base + std::to_string(local.tm_year + 1900) + '-' + std::to_string(local.tm_mon + 1) + '-'
        + std::to_string(local.tm_mday);
}

std::string LogFilePath(const std::string& dayFolder, const std::string& name, int sequence)
{
    return dayFolder + '/' + name + '_' + std::to_string(sequence) + ".txt";
}

std::FILE* OpenCurrentLogFile(const std::string& folder, const std::string& name, std::time_t now)
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(s_sequenceLock);
        std::error_code ec;
        if (!folder.empty() && !Exists(folder))
            fs::create_directory(folder, ec); // one level; a failure shows up when opening
        const std::string day = LogDayFolder(folder, now);
        if (!Exists(day)) {
            s_nFileSequence = 1;
            fs::create_directory(day, ec);
        }
        for (;;) {
            path = LogFilePath(day, name, s_nFileSequence);
            const std::uintmax_t size = fs::file_size(path, ec);
            if (ec || size <= kLogFileRollOverBytes)
                break;
            ++s_nFileSequence;
        }
    }
    return std::fopen(path.c_str(), "ab");
}
