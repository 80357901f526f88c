#pragma once
// Whole-file reads and writes for the small JSON documents of a project.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "persist/archive/TextEncoding.h"

// Files larger than this are not documents of ours; reading refuses them rather than filling
// memory (a project of thousands of windows stays far below it).
inline constexpr qint64 kMaxDocumentBytes = 64 * 1024 * 1024;

// The file's bytes, or nothing when it cannot be opened, is not a regular file or is too large.
std::optional<std::string> ReadDocumentFile(const QString& path);

// Replaces the file in one step: the bytes go to a temporary file beside it, which is renamed over
// the old one only once everything was written. A failed write leaves the old file as it was and,
// given error, puts there why it failed (the system's words, e.g. "No space left on device").
bool WriteDocumentFile(const QString& path, std::string_view bytes, QString* error = nullptr);

// The encoding the texts of the document at this path are in, so that writing the file again keeps
// it: GB18030 for a file made on Chinese Windows, UTF-8 for every other file and for a file that
// does not exist (yet).
Daziv::TextEncoding DocumentFileEncoding(const QString& path);
