/*
 * Small files are replaced through a temporary file that is synced, read back, compared and only
 * then renamed, so a reader finds either the old or the new content. KeptFile builds on this with
 * two copies: write replaces the file and then its copy, and read judges both with the caller's
 * test and mends one from the other. Damaged files are renamed aside before a replacement goes in.
 * The low-level helpers report failure through errno, so callers must save it before their next
 * system call. The data directory's modes are tightened separately, and only after every name in
 * it has been checked.
 */
#include "platform/core/FileSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files the game keeps in its data directory; every name there starts with one of these (their
// journals, copies, temporary files and the damaged files kept aside included).
constexpr const char* kDataFiles[] = {"prefs.sqlite3", "device-id", "first-day", "game-service.json"};
// More than any of the small files ever holds: a bigger one is not one of ours.
constexpr size_t kMaxSmallFile = 4 << 20;

// A short write continues from `done`, and an interrupted one is retried. A write of zero bytes
// sets no errno, so it is turned into EIO, which also keeps the loop from spinning.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole content of an open file, up to kMaxSmallFile + 1 bytes; false with errno on a read error.
bool readAll(int fd, std::string& text) {
    text.clear();
    char buf[8192];
    while (text.size() <= kMaxSmallFile) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// A bare name such as "device-id" has no parent part, so "." stands in for it and the directory
// can still be opened.
std::string parentOf(const std::string& path) {
    const std::string dir = fs::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// Matching by prefix lets derived names through: "device-id.copy" and "device-id.bad-2" both count
// through "device-id".
bool isDataFile(const std::string& name) {
    for (const char* f : kDataFiles)
        if (name.starts_with(f)) return true;
    return false;
}

}  // namespace

// Best effort: a directory that cannot be opened or synced is passed over silently.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeWhole(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    // `err` is passed by value, so the unlink here cannot overwrite the errno being reported.
    auto fail = [&](const char* step, int err) {
        ::unlink(temp.c_str());
        if (error) *error = std::string(step) + " " + temp + ": " + std::strerror(err);
        return false;
    };
    ::unlink(temp.c_str());  // a file of an earlier process that had this process's number
    // O_EXCL refuses a name that exists again after the unlink, and O_RDWR lets the same
    // descriptor read the text back.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot make", errno);
    const char* step = nullptr;
    int err = 0;
    std::string back;
    if (!writeAll(fd, text)) step = "cannot write";
    else if (::fsync(fd) != 0) step = "cannot sync";
    else if (::lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, back)) step = "cannot read back";
    // Saved before close can change it; it only has meaning when `step` is set.
    err = errno;
    if (!step && back != text) {
        step = "wrong content read back from";
        err = EIO;
    }
    if (::close(fd) != 0 && !step) {
        step = "cannot close";
        err = errno;
    }
    if (step) return fail(step, err);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename", errno);
    syncDirectory(parentOf(path));
    return true;
}

std::string keepAside(const std::string& path) {
    std::error_code ec;
    std::string aside = path + ".bad";
    // symlink_status does not follow links, so a dangling link also counts as a taken name. With
    // .bad and .bad-2 present the result is .bad-3; after .bad-1000 the search gives up.
    for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n) {
        if (n > 1000) return "";
        aside = path + ".bad-" + std::to_string(n);
    }
    if (::rename(path.c_str(), aside.c_str()) != 0) return "";
    syncDirectory(parentOf(path));
    return aside;
}

void removeStrayTemporaries(const std::string& dir, const std::string& name) {
    const std::string prefix = name + ".tmp-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with(prefix)) continue;
        const std::string pid = file.substr(prefix.size());
        char* end = nullptr;
        const long n = std::strtol(pid.c_str(), &end, 10);
        // Signal 0 only asks whether the process exists, and EPERM means it does but belongs to
        // another user. A suffix that is not a positive number, such as "12x", counts as not
        // running, so that file is removed.
        const bool running = !pid.empty() && *end == '\0' && n > 0 && (::kill(pid_t(n), 0) == 0 || errno == EPERM);
        if (!running || n == ::getpid()) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

bool makePrivateDataDir(const std::string& dir, std::error_code& ec) {
    ec.clear();
    if (!fs::exists(dir, ec)) {
        const fs::path parent = fs::path(dir).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) return false;
        // EEXIST is accepted because another process may have made the directory since the check;
        // the stat below decides whether it really is one.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
        ec.clear();
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ec = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX)) return true;
    // Names are gathered first, so one foreign entry ends the call before any mode has changed. An
    // empty directory passes and is tightened.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!isDataFile(entry.path().filename().string())) return true;  // not the game's own directory
        files.push_back(entry.path());
    }
    if (ec) {
        ec.clear();
        return true;
    }
    // The mask drops group and other bits and keeps the owner's: 0755 becomes 0700, and a file's
    // 0644 becomes 0600.
    if (st.st_mode & 077) ::chmod(dir.c_str(), st.st_mode & 07700);
    for (const fs::path& f : files) {
        struct stat fst {};
        // lstat sees a symbolic link as itself, so the regular-file test keeps chmod from reaching
        // a link's target.
        if (::lstat(f.c_str(), &fst) == 0 && S_ISREG(fst.st_mode) && fst.st_uid == ::geteuid() && (fst.st_mode & 077))
            ::chmod(f.c_str(), fst.st_mode & 07700);
    }
    return true;
}

KeptFile::Copy KeptFile::readFile(const std::string& path, const Accept& good) {
    Copy c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return c;
        c.state = Copy::State::Unreadable;
        c.error = std::strerror(errno);
        return c;
    }
    const bool ok = readAll(fd, c.text);
    const int err = errno;
    ::close(fd);
    if (!ok) {
        c.state = Copy::State::Unreadable;
        c.error = std::strerror(err);
        c.text.clear();
    } else if (c.text.empty()) {
        c.state = Copy::State::Empty;
    } else {
        // The size is tested first, so `good` is never called on an oversized text, nor on an
        // empty one.
        c.state = c.text.size() <= kMaxSmallFile && good(c.text) ? Copy::State::Good : Copy::State::Bad;
    }
    return c;
}

std::optional<std::string> KeptFile::read(const Accept& good, std::string* said) {
    const std::string dir = parentOf(path_);
    removeStrayTemporaries(dir, fs::path(path_).filename().string());
    removeStrayTemporaries(dir, fs::path(copyPath()).filename().string());
    const Copy main = readMain(good);
    const Copy copy = readCopy(good);
    auto tell = [&](const std::string& line) {
        if (said) *said = line;
    };
    if (main.good()) {
        // When both copies are good but differ, the main file wins: write replaces it first, so
        // after an interrupted write it holds the newer text.
        if (!copy.good() || copy.text != main.text) writeWhole(copyPath(), main.text);
        return main.text;
    }
    if (copy.good()) {
        std::string aside;
        if (main.holdsSomething()) aside = keepAside(path_);
        // A damaged main file that could not be moved aside is left in place, and the copy's text
        // is still returned.
        if (!main.holdsSomething() || !aside.empty()) writeWhole(path_, copy.text);
        tell(path_ + (main.state == Copy::State::Missing ? " was missing" : " could not be read") + "; its copy is used" +
             (aside.empty() ? "" : ", and the file kept as " + aside));
        return copy.text;
    }
    // A missing or empty main file gives no message here, and a bad copy stays where it is until a
    // later write replaces it.
    if (main.holdsSomething()) {
        const std::string aside = keepAside(path_);
        tell(path_ + " could not be read" + (main.error.empty() ? "" : " (" + main.error + ")") + " and has no good copy" +
             (aside.empty() ? "" : "; kept as " + aside));
    }
    return std::nullopt;
}

bool KeptFile::write(const std::string& text, std::string* error) {
    // Stopping here leaves the copy untouched, so a failed write never costs the last good text.
    if (!writeWhole(path_, text, error)) return false;
    writeWhole(copyPath(), text);
    return true;
}
