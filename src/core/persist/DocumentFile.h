#pragma once
// Whole-file reads and writes for the small JSON documents of a project.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// Files larger than this are not documents of ours; reading refuses them rather than filling
// memory (a project of thousands of windows stays far below it).
inline constexpr qint64 kMaxDocumentBytes = 64 * 1024 * 1024;

// The file's bytes, or nothing when it cannot be opened or is too large.
std::optional<std::string> ReadDocumentFile(const QString& path);

// Replaces the file in one step: the bytes go to a temporary file beside it, which is renamed over
// the old one only once everything was written. A failed write leaves the old file as it was.
bool WriteDocumentFile(const QString& path, std::string_view bytes);
