#pragma once
// Opening a file that must be a regular file. A FIFO, socket or device that carries a document's
// name must never be read: opening a FIFO for reading waits for a writer, forever if none comes,
// and a device may never end.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Opens path read-only into file when it is a regular file (links followed). The open itself
// never waits: the kind of file is checked on the opened descriptor, so nothing swapped in
// between a check and the open can block. False, with file closed and, given error, why
// (the system's words, or "not a regular file"), for anything else.
bool OpenRegularFileForReading(QFile& file, const QString& path, QString* error = nullptr);

// The whole file when it is a regular file of at most maxBytes; nothing otherwise, with why.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr);
