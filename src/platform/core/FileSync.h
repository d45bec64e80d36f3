// src/platform/core/FileSync.h: the small files beside the saved state, written whole or not at all and
// kept in two copies, the data directory kept private, and what a power cut must not undo.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <system_error>

// Syncs the directory itself, so that its entries (a file renamed or made in it) reach the disk.
void syncDirectory(const std::string& dir);

// Makes `text` the whole content of `path`, or changes nothing: a temporary file beside it
// (<path>.tmp-<pid>, mode 0600) is written, synced, read back and compared, then renamed over `path`,
// and the directory synced. On failure the old file is as it was, the temporary file is gone, and
// `error` (when given) says what failed.
bool writeWhole(const std::string& path, const std::string& text, std::string* error = nullptr);

// Moves a file aside as <path>.bad (or .bad-2, .bad-3, ..., never over an earlier one); the name it
// now has, or the empty text when it could not be moved.
std::string keepAside(const std::string& path);

// Removes the temporary files <name>.tmp-<pid> of `name` in `dir` that a writer killed between
// writing and renaming left behind: those of processes no longer running, and this process's own.
void removeStrayTemporaries(const std::string& dir, const std::string& name);

// Makes the data directory (and its parents) where it is missing, the directory itself mode 0700.
// One that exists is tightened to 0700, and the game's files in it to 0600, when it is the game's
// own: owned by this user, without the sticky bit, and holding nothing but the game's files (a home
// directory or /tmp given as the data directory keeps its mode). False, with `ec`, when it cannot be
// made.
bool makePrivateDataDir(const std::string& dir, std::error_code& ec);

// A small file kept whole in two copies, <path> and <path>.copy, so that a file lost, emptied or
// damaged from outside can be had back from the other. Each write replaces one copy and then the
// other, each whole, so whatever stops the program on the way, both hold an old or a new text whole.
class KeptFile {
public:
    // What a copy holds, judged by the caller's test of a good text.
    struct Copy {
        enum class State { Missing, Empty, Unreadable, Bad, Good } state = State::Missing;
        std::string text;   // the content as read (Good and Bad)
        std::string error;  // why it could not be read (Unreadable)
        bool good() const { return state == State::Good; }
        // Whether the file holds something that is worth keeping aside before it is replaced.
        bool holdsSomething() const { return state == State::Unreadable || state == State::Bad; }
    };
    using Accept = std::function<bool(const std::string&)>;

    explicit KeptFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    std::string copyPath() const { return path_ + ".copy"; }

    Copy readMain(const Accept& good) const { return readFile(path_, good); }
    Copy readCopy(const Accept& good) const { return readFile(copyPath(), good); }

    // The text of the first good copy, the file's own first, and the other copy mended from it: a
    // copy that is missing or not good is written anew, a file that held something else is kept
    // aside first (keepAside). Nothing when neither copy is good; then a file that holds something
    // is kept aside and `aside` (when given) gets its new name. Stray temporary files of both copies
    // are removed first. `said` gets a line for the player's log of what was mended, or nothing.
    std::optional<std::string> read(const Accept& good, std::string* said = nullptr);
    // Writes both copies; whether the file itself now holds `text` (the copy is kept best-effort:
    // a good copy of an older text still serves).
    bool write(const std::string& text, std::string* error = nullptr);

    static Copy readFile(const std::string& path, const Accept& good);

private:
    std::string path_;
};
