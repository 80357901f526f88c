#include "persist/DocumentFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include "persist/RegularFile.h"

std::optional<std::string> ReadDocumentFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxDocumentBytes);
    if (!bytes)
        return std::nullopt;
    return bytes->toStdString();
}

bool WriteDocumentFile(const QString& path, std::string_view bytes, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(QCoreApplication::translate("DocumentFile", "文件名为空"));
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a file size limit) is seen here: a buffered device
    // reports the whole write as done and a later flush that writes only part of it goes unnoticed,
    // which would rename a cut-off file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    const char* data = bytes.data();
    qint64 left = qint64(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            file.commit();  // discards the temporary file, leaves the old one
            return fail(reason);
        }
        data += written;
        left -= written;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

Daziv::TextEncoding DocumentFileEncoding(const QString& path)
{
    const auto bytes = ReadDocumentFile(path);
    return bytes ? Daziv::DetectTextEncoding(*bytes) : Daziv::TextEncoding::Utf8;
}
