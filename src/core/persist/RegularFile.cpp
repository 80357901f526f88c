#include "persist/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

int OpenRegularFileDescriptor(const char* path, bool& notRegular)
{
    notRegular = false;
    // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer; for a
    // regular file it changes nothing.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        notRegular = true;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFileForReading(QFile& file, const QString& path, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no file name"));
    bool notRegular = false;
    const int fd = OpenRegularFileDescriptor(QFile::encodeName(path).constData(), notRegular);
    if (fd < 0)
        return Fail(error, notRegular ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(errno)));
    // The file owns the descriptor from here on, also when it refuses it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return Fail(error, file.errorString());
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error)
{
    QFile file;
    if (!OpenRegularFileForReading(file, path, error))
        return std::nullopt;
    // Read with a bound rather than trusting size(): the file may grow while it is read. The size
    // is only a first guess, so a small file does not cost a buffer of maxBytes (QIODevice::read
    // allocates what it is asked for).
    QByteArray bytes = file.read(std::min(file.size(), maxBytes) + 1);
    while (bytes.size() <= maxBytes && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(std::min<qint64>(maxBytes + 1 - bytes.size(), qint64(1) << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > maxBytes) {
        Fail(error, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        Fail(error, file.errorString());
        return std::nullopt;
    }
    return bytes;
}
