/*
 * Flushes a directory's entries to disk, best effort: failures go unreported.
 */
#include "platform/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
