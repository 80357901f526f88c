#pragma once
// Where log lines go: "<folder>/<year>-<month>-<day>/<name>_<number>.txt". The number is one per
// process and shared by every logger: when one logger moves on to a new number because its file
// grew too large, all others follow on their next open; it goes back to 1 when a day folder has to
// be created.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// A file larger than this is left alone and the next number is used; a file of exactly this size
// still takes lines.
inline constexpr std::uintmax_t kLogFileRollOverBytes = 5242880;

// "<folder>/<year>-<month>-<day>", the date in local time without leading zeros (2021-3-4).
std::string LogDayFolder(const std::string& folder, std::time_t now);

// "<dayFolder>/<name>_<sequence>.txt".
std::string LogFilePath(const std::string& dayFolder, const std::string& name, int sequence);

// Creates the base folder (one level) and the day folder when missing, picks the file by the shared
// number and opens it for appending in binary mode (line ends are written by the caller). Returns
// nullptr when the file cannot be opened; folder creation failures only show up that way.
std::FILE* OpenCurrentLogFile(const std::string& folder, const std::string& name, std::time_t now);
