#pragma once
// Opening a file that must be a regular file. A FIFO, socket or device that carries a document's
// name must never be read: opening a FIFO for reading waits for a writer, forever if none comes,
// and a device may never end.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Opens path (as the file system spells it) read-only when it is a regular file (links followed)
// and returns the descriptor, which the caller closes. The open itself never waits: the kind of
// file is checked on the opened descriptor, so nothing swapped in between a check and the open can
// block. -1 for anything else: notRegular tells a file that opened but is no regular file from a
// failed open, whose reason errno holds.
int OpenRegularFileDescriptor(const char* path, bool& notRegular);

// The same into file. False, with file closed and, given error, why (the system's words, or
// "not a regular file"), for anything else.
bool OpenRegularFileForReading(QFile& file, const QString& path, QString* error = nullptr);

// The whole file when it is a regular file of at most maxBytes; nothing otherwise, with why.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr);
