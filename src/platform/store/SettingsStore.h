// src/platform/store/SettingsStore.h: the persistent key-value store of text entries under the saved state.
//
// Reads are served from memory, loaded when the store opens. Writes change the memory at once and
// wait as pending changes until commit(), which the frame loop calls at the end of every frame: all
// the changes of one frame land in one SQLite transaction (WAL, synchronous NORMAL) in
// <data-dir>/prefs.sqlite3, so the writes of one game action (a purchase, a gift, a game over) land
// together or not at all, whatever happens to the process. commit() never waits: a file locked by
// another program, or a commit that fails (a full disk), keeps the changes pending for a later frame,
// so saving never stalls a frame. onCommit is the one point that says a commit has landed.
//
// Opening never fails. A damaged file is found by a full integrity check (or by a header that names a
// write version no SQLite knows, which only damage makes); its readable entries are rescued into a
// fresh file and the old one is kept aside. A file that can be read but not written (a read-only
// directory or file system) is loaded and the session goes on in memory, with saveProblem() saying
// why. A write that fails while the file opens (a full disk, an I/O error, a lock held too long) is
// tried again at the next commit, as a failed commit is: what the file holds is loaded and the
// changes wait. A data directory is written by one program at a time: a writer holds an advisory
// lock on it while the store lives. The directory is kept private (0700, its files 0600).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class SettingsStore {
public:
    enum class Access {
        Write,  // the program that plays: takes the data directory's lock, rescues a damaged file
        Read,   // a reader beside it (lanerun prefs list|get): loads the file, writes nothing, ever
    };

    // A store in memory only, written nowhere.
    SettingsStore();
    // The store of a data directory (made if missing for Access::Write). Never fails: problems are
    // said once on stderr, and a data directory another writer holds gives a store with inUse() set
    // and nothing loaded.
    static std::unique_ptr<SettingsStore> open(const std::string& dataDir, Access access = Access::Write);
    // Lands what is still pending, waiting up to a second for a lock another program holds.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    void set(const std::string& key, const std::string& value);
    // The entry's text, or nullptr; valid until the next write.
    const std::string* get(const std::string& key) const;
    bool hasKey(const std::string& key) const { return entries_.count(key) != 0; }
    void deleteKey(const std::string& key);
    void deleteAll();

    enum class Commit { Nothing, Landed, Busy, Failed };
    // Lands every pending change in one transaction, without waiting: Busy when another program
    // holds the file's write lock, Failed when the write failed (tried again a second later at the
    // earliest); both keep the changes pending. Called by the frame loop at the end of each frame.
    Commit commit();
    // Lands the pending changes, waiting up to `wait` for a lock; whether nothing is left pending.
    bool flush(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    // flush(), then makes the file safe from a power cut too (a checkpoint with a disk sync).
    // Whether every change reached the file.
    bool save();
    bool hasPending() const { return clearAll_ || !pending_.empty(); }

    // Called right after a commit has landed in the file (the web build syncs its files there).
    std::function<void()> onCommit;
    // Stores opened from now on keep a rollback journal in place of WAL: a backend that copies files
    // one by one (the web page's IndexedDB) could otherwise save a WAL file and its database out of step.
    static inline bool rollbackJournal = false;

    std::size_t size() const { return entries_.size(); }
    // Whether writes reach a file (or will, once a failed open has been tried again).
    bool persistent() const { return db_ != nullptr || reopen_; }
    // Whether what the data directory holds was read (a store in memory by design counts as read).
    bool readable() const { return readable_; }
    // Another program holds the data directory's lock: nothing was loaded, nothing will be written.
    bool inUse() const { return inUse_; }
    // Why this session's progress cannot be saved, in a few words for the player; empty while it can.
    const std::string& saveProblem() const { return saveProblem_.empty() ? outsideProblem_ : saveProblem_; }
    // A problem below the file that only the store's owner sees (the web page's copy of the file to
    // IndexedDB failing, another tab writing the saves): saveProblem() says it until it is cleared
    // with the empty text. The store's own commits do not clear it.
    void setOutsideProblem(std::string why) { outsideProblem_ = std::move(why); }
    // Leaves the file as it is from now on: nothing pending lands, the session goes on in memory and
    // saveProblem() says so; `why` is said once on stderr. For saves that must not be written over.
    void keepInMemory(const std::string& why);

    // The store the game uses: the one made current, else a process-wide store in memory.
    static SettingsStore& current();
    // nullptr goes back to the store in memory. A current store that is destroyed stops being current.
    static void makeCurrent(SettingsStore* store) { current_ = store; }

private:
    class Database;
    class DirLock;
    void failed(const std::string& why);
    // Tries again to open the file whose opening failed, waiting up to waitMs for a lock: SQLITE_OK
    // once it is open, a busy code, or the failure (a lasting one leaves the store in memory).
    int reopen(int waitMs);

    std::unordered_map<std::string, std::string> entries_;
    // Changes not yet in the file: a value, or nothing for a deletion; clearAll_ empties the table first.
    std::map<std::string, std::optional<std::string>> pending_;
    bool clearAll_ = false;
    std::unique_ptr<Database> db_;
    std::string path_;
    bool reopen_ = false;  // the file could not be opened for writing yet, and is tried again
    std::unique_ptr<DirLock> lock_;
    bool readable_ = true;
    bool inUse_ = false;
    std::string saveProblem_;
    std::string outsideProblem_;
    bool failureSaid_ = false;
    std::string lastError_;  // why the file could not be opened or written, the last time
    std::chrono::steady_clock::time_point retryAt_{};
    static inline SettingsStore* current_ = nullptr;
};
