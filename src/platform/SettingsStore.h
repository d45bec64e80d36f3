// src/platform/SettingsStore.h: the persistent key-value store of text entries under the saved state.
//
// Reads are served from memory, loaded when the store opens. Every write goes through to
// <data-dir>/prefs.sqlite3 at once, in its own transaction (WAL, synchronous NORMAL): a write that
// returned survives a crash of the process, a power cut can lose only the last writes, and the file
// is never left unreadable. A store file that cannot be read is kept aside and the game goes on with
// an empty store; one that cannot be used at all leaves the game with a store in memory only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class SettingsStore {
public:
    // A store in memory only, written nowhere.
    SettingsStore();
    // The store of a data directory (made if missing). Never fails: problems are said once on stderr.
    static std::unique_ptr<SettingsStore> open(const std::string& dataDir);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    void set(const std::string& key, const std::string& value);
    // The entry's text, or nullptr; valid until the next write.
    const std::string* get(const std::string& key) const;
    bool hasKey(const std::string& key) const { return entries_.count(key) != 0; }
    void deleteKey(const std::string& key);
    void deleteAll();
    // Makes the writes so far safe from a power cut too (a checkpoint with a disk sync).
    void save();

    std::size_t size() const { return entries_.size(); }
    // Whether writes reach a file.
    bool persistent() const { return db_ != nullptr; }

    // The store the game uses: the one made current, else a process-wide store in memory.
    static SettingsStore& current();
    // nullptr goes back to the store in memory. A current store that is destroyed stops being current.
    static void makeCurrent(SettingsStore* store) { current_ = store; }

    // For a backend whose files live in memory and are copied out to lasting storage (the web page's
    // IndexedDB): called after every write that has landed in the file, so that the copy can follow.
    static inline std::function<void()> commitLanded;
    // Stores opened from now on keep a rollback journal in place of WAL: a backend that copies files
    // one by one could otherwise save a WAL file and its database out of step.
    static inline bool rollbackJournal = false;

private:
    class Database;
    void written(bool ok);

    std::unordered_map<std::string, std::string> entries_;
    std::unique_ptr<Database> db_;
    bool writeFailureSaid_ = false;
    static inline SettingsStore* current_ = nullptr;
};
