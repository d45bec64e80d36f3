/*
 * Keeps a random identifier in the first line of a file in the data directory, so that later runs
 * find the same one. loadOrCreate reads it or, if there is none, writes a temporary file, flushes
 * it and renames it into place, so a half-written identifier never appears under the final name.
 * If that fails, it warns and returns an identifier that is not stored. The identifier in use is a
 * separate string that loading does not change; setCurrent must be called for that.
 */
#include "platform/DeviceId.h"

#include "platform/Crypto.h"
#include "platform/FileSync.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Missing and Empty allow a new identifier to be made. Failed does not, because the file may hold
// one that could not be read.
enum class Read { Ok, Missing, Empty, Failed };

// The first line of the file, without surrounding white space.
Read readId(const std::string& path, std::string& id, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? Read::Missing : Read::Failed;
    }
    char buf[512];
    ssize_t n;
    do n = ::read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    // errno is saved before close can change it.
    error = errno;
    ::close(fd);
    if (n < 0) return Read::Failed;
    std::string text(buf, static_cast<size_t>(n));
    text = text.substr(0, text.find('\n'));
    const size_t first = text.find_first_not_of(" \t\r");
    // A blank first line counts as empty, even if text follows on later lines.
    if (first == std::string::npos) return Read::Empty;
    id = text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
    return Read::Ok;
}

std::string randomId() {
    std::uint8_t raw[16];
    Crypto::randomBytes(raw);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (std::uint8_t b : raw) {
        id += digits[b >> 4];
        id += digits[b & 0xf];
    }
    return id;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal before anything was written is no error; a short write just moves the offset
        // on.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string sessionOnly(const std::string& why) {
    std::fprintf(stderr,
                 "lanerun: %s; this session uses a device identifier of its own, and what it saves "
                 "will not be found next time\n",
                 why.c_str());
    return randomId();
}

}  // namespace

static std::string& currentId() {
    // Set on first use, then changed only by setCurrent. References returned by current see the
    // new value.
    static std::string id = DeviceId::fixed;
    return id;
}

const std::string& DeviceId::current() { return currentId(); }
void DeviceId::setCurrent(std::string id) { currentId() = std::move(id); }

std::optional<std::string> DeviceId::load(const std::string& dataDir) {
    std::string id;
    int error = 0;
    if (readId((fs::path(dataDir) / "device-id").string(), id, error) != Read::Ok) return std::nullopt;
    return id;
}

// Temporary files of a writer that is no longer running (killed between writing and renaming).
static void removeStrayTemporaries(const std::string& dataDir) {
    std::error_code ec;
    // With an error code, a directory that does not exist yet gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("device-id.tmp-")) continue;
        const std::string pid = name.substr(std::strlen("device-id.tmp-"));
        char* end = nullptr;
        const long n = std::strtol(pid.c_str(), &end, 10);
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does
        // but belongs to another user. A suffix that is not a positive number counts as not
        // running.
        const bool running = !pid.empty() && *end == '\0' && n > 0 && (::kill(pid_t(n), 0) == 0 || errno == EPERM);
        // This process has not opened its own temporary file yet, so one with its number was left
        // by an earlier process.
        if (!running || n == ::getpid()) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

std::string DeviceId::loadOrCreate(const std::string& dataDir) {
    removeStrayTemporaries(dataDir);
    const std::string path = (fs::path(dataDir) / "device-id").string();
    std::string id;
    int error = 0;
    const Read found = readId(path, id, error);
    if (found == Read::Ok) return id;
    if (found == Read::Failed) return sessionOnly("cannot read " + path + " (" + std::strerror(error) + ")");

    std::error_code ec;
    // A failure here is not reported on its own; opening the temporary file then fails and gives
    // the message.
    fs::create_directories(dataDir, ec);
    std::string fresh = randomId();
    // The file lies beside its target because a rename cannot cross file systems, and the process
    // number keeps concurrent writers apart.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return sessionOnly("cannot write " + temp + " (" + std::strerror(errno) + ")");
    // The contents are flushed before the rename, so that a crash cannot leave the final name on
    // an empty file.
    const bool ok = writeAll(fd, fresh + "\n") && ::fsync(fd) == 0;
    error = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        return sessionOnly("cannot write " + temp + " (" + std::strerror(error) + ")");
    }
    // An empty file holds no identifier and is replaced; otherwise another process may have made one
    // meanwhile, and that one wins.
    int rc = found == Read::Empty ? ::rename(temp.c_str(), path.c_str())
                                  : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) rc = ::rename(temp.c_str(), path.c_str());  // no RENAME_NOREPLACE here
    error = errno;
    if (rc != 0) {
        ::unlink(temp.c_str());
        // Another process created the file first. Its identifier is returned, so that both
        // processes use the same one.
        if (error == EEXIST && readId(path, id, error) == Read::Ok) return id;
        return sessionOnly("cannot write " + path + " (" + std::strerror(error) + ")");
    }
    syncDirectory(dataDir);
    return fresh;
}
