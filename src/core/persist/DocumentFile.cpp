#include "persist/DocumentFile.h"

#include <QFile>
#include <QSaveFile>

std::optional<std::string> ReadDocumentFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read with a bound rather than trusting size(): devices and pipes report 0.
    const QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    if (bytes.size() > kMaxDocumentBytes)
        return std::nullopt;
    return bytes.toStdString();
}

bool WriteDocumentFile(const QString& path, std::string_view bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a file size limit) is seen here: a buffered device
    // reports the whole write as done and a later flush that writes only part of it goes unnoticed,
    // which would rename a cut-off file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const char* data = bytes.data();
    qint64 left = qint64(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            file.cancelWriting();
            file.commit();  // discards the temporary file, leaves the old one
            return false;
        }
        data += written;
        left -= written;
    }
    return file.commit();
}

Daziv::TextEncoding DocumentFileEncoding(const QString& path)
{
    const auto bytes = ReadDocumentFile(path);
    return bytes ? Daziv::DetectTextEncoding(*bytes) : Daziv::TextEncoding::Utf8;
}
