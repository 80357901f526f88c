#include "persist/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool OpenRegularFileForReading(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    bool notRegular = false;
    const int fd = OpenRegularFileDescriptor(QFile::encodeName(path).constData(), notRegular);
    if (fd < 0)
        return false;
    // The file owns the descriptor from here on, also when it refuses it.
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}
