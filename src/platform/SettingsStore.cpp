/*
 * Keeps text entries in a map and mirrors each change to a SQLite file. Opening loads the whole
 * table into the map, so reads never touch the database; a change goes to the map first and then
 * through a prepared statement. Every file operation reports to one place, which runs the commit
 * hook or tells of the first failure. A null database pointer means memory only, and the same
 * calls then work on the map alone. A file with unreadable content is renamed, and opening is
 * tried once more on a new one.
 */
#include "platform/SettingsStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

void say(const std::string& message) { std::fprintf(stderr, "lanerun: %s\n", message.c_str()); }

// Failures that mean the file's content is not a store we can read, as opposed to a file we may not
// use right now (busy, read-only, no space, an I/O error): only those files are set aside.
bool unreadableContent(int code) {
    // Extended result codes carry the primary code in their low byte: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, SQLITE_IOERR. Without the mask no extended code would match a case.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a prefs table of another shape
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

// Has no colons or spaces, so it can go into a file name.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

// One SQLite connection with the statements the store runs, prepared once.
class SettingsStore::Database {
public:
    // Holds its own copy of the message, since SQLite's text goes away with the connection.
    struct Failure {
        int code = SQLITE_OK;
        std::string message;
    };

    // Opens the file (made if missing), checks it and loads every entry; nullptr and why on failure.
    static std::unique_ptr<Database> open(const std::string& path, std::unordered_map<std::string, std::string>& entries,
                                          Failure& failure);
    ~Database();

    bool upsert(const std::string& key, const std::string& value) { return run(upsert_, &key, &value); }
    bool remove(const std::string& key) { return run(delete_, &key, nullptr); }
    bool removeAll() { return run(deleteAll_, nullptr, nullptr); }
    bool checkpoint();

    std::string path;
    std::string lastError;

private:
    // Runs a statement to its end and returns SQLITE_OK or the error code; `firstValue` gets the
    // first column of the first row and is left alone when there is no row.
    int exec(const char* sql, std::string* firstValue = nullptr);
    int prepare(const char* sql, sqlite3_stmt** stmt);
    bool run(sqlite3_stmt* stmt, const std::string* key, const std::string* value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

// A failing return destroys `d`, which closes the connection, so the caller may then move the
// file. `entries` can be partly filled by then, and the caller has to clear it.
std::unique_ptr<SettingsStore::Database> SettingsStore::Database::open(
    const std::string& path, std::unordered_map<std::string, std::string>& entries, Failure& failure) {
    auto d = std::make_unique<Database>();
    d->path = path;
    // NOMUTEX leaves out SQLite's lock on the connection: two threads must not use it at the same
    // time.
    int rc = sqlite3_open_v2(path.c_str(), &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // SQLite may give no handle at all when opening fails; the message then comes from the code
    // alone.
    auto fail = [&](int code) {
        failure = {code, d->db_ ? sqlite3_errmsg(d->db_) : sqlite3_errstr(code)};
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(d->db_, 1);
    // A lock held by another connection is waited for up to two seconds before SQLITE_BUSY comes
    // back.
    sqlite3_busy_timeout(d->db_, 2000);

    std::string mode;
    if ((rc = d->exec(SettingsStore::rollbackJournal ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL", &mode)) !=
        SQLITE_OK)
        return fail(rc);
    // Without WAL (a file system without shared memory) only a full sync keeps a power cut from
    // damaging the file.
    if ((rc = d->exec(mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) != SQLITE_OK)
        return fail(rc);
    // IF NOT EXISTS looks at the name only. A prefs table with other columns passes here and fails
    // when the statements below are prepared, with SQLITE_ERROR.
    if ((rc = d->exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)")) != SQLITE_OK)
        return fail(rc);
    // quick_check reports damage as rows of text, not as an error code, so the failure is filled
    // in by hand with SQLITE_CORRUPT, which makes the caller set the file aside.
    std::string check;
    if ((rc = d->exec("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        failure = {SQLITE_CORRUPT, check};
        return nullptr;
    }

    sqlite3_stmt* select = nullptr;
    if ((rc = d->prepare("SELECT key, value FROM prefs", &select)) != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // SQLite allows NULL in a TEXT primary key; such a row has no usable key.
        if (!key) continue;
        // The byte count keeps text with embedded zero bytes whole. It is asked for after the
        // text, because fetching the text may convert the value.
        const std::string k(key, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        entries.insert_or_assign(k, value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(select, 1)))
                                          : std::string());
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);

    if ((rc = d->prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         &d->upsert_)) != SQLITE_OK ||
        (rc = d->prepare("DELETE FROM prefs WHERE key = ?1", &d->delete_)) != SQLITE_OK ||
        (rc = d->prepare("DELETE FROM prefs", &d->deleteAll_)) != SQLITE_OK)
        return fail(rc);
    return d;
}

// Finalizing or closing a null pointer does nothing, so this also cleans up after an open that
// stopped halfway.
SettingsStore::Database::~Database() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close_v2(db_);
}

int SettingsStore::Database::exec(const char* sql, std::string* firstValue) {
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare(sql, &stmt);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            *firstValue = text ? text : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SettingsStore::Database::prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
}

// Binds the given parameters, runs the statement once and makes it ready for the next call.
// SQLITE_STATIC means SQLite reads the caller's bytes in place, so the strings have to live until
// the bindings are cleared. The error text is copied before the reset.
bool SettingsStore::Database::run(sqlite3_stmt* stmt, const std::string* key, const std::string* value) {
    if (key) sqlite3_bind_text64(stmt, 1, key->data(), key->size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) sqlite3_bind_text64(stmt, 2, value->data(), value->size(), SQLITE_STATIC, SQLITE_UTF8);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) lastError = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

bool SettingsStore::Database::checkpoint() {
    // FULL waits for other users of the file, copies the whole WAL into the database and syncs it.
    // Without WAL there is nothing to copy, and the call still succeeds.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) lastError = sqlite3_errmsg(db_);
    return rc == SQLITE_OK;
}

namespace {

// Moves the file and its WAL and shared-memory files to <path>.corrupt-<timestamp>[-n], never over
// anything; returns the new name, or the empty text (and nothing moved) when that fails.
std::string setAside(const std::string& path, std::error_code& ec) {
    // The empty suffix is the database file itself. It comes first and is not skipped when
    // missing, so its absence counts as a failure.
    static constexpr const char* companions[] = {"", "-wal", "-shm"};
    // All three names must be free together. If the plain stamp is taken, "-1" is tried, then
    // "-2", and so on.
    const std::string base = path + ".corrupt-" + utcStamp();
    std::string aside = base;
    for (int n = 1;; ++n) {
        bool free = true;
        for (const char* c : companions) free = free && !fs::exists(aside + c, ec);
        if (free) break;
        aside = base + "-" + std::to_string(n);
    }
    std::vector<const char*> moved;
    for (const char* c : companions) {
        if (*c && !fs::exists(path + c, ec)) continue;
        fs::rename(path + c, aside + c, ec);
        if (ec) {
            std::error_code ignored;
            // Puts back what was already moved, so that the database and its WAL stay together
            // under one name.
            for (const char* m : moved) fs::rename(aside + m, path + m, ignored);
            return "";
        }
        moved.push_back(c);
    }
    return aside;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    if (current_ == this) current_ = nullptr;
}

// The store returned is never null; without a database it works from memory.
std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dataDir) {
    auto store = std::make_unique<SettingsStore>();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        say("cannot make the data directory " + dataDir + " (" + ec.message() +
            "); this session's saved state is kept in memory only");
        return store;
    }
    const std::string path = (fs::path(dataDir) / "prefs.sqlite3").string();
    Database::Failure failure;
    store->db_ = Database::open(path, store->entries_, failure);
    if (store->db_) return store;
    // Drops rows read before the failure, so the session does not start from part of the old
    // state.
    store->entries_.clear();
    if (!unreadableContent(failure.code)) {
        say("cannot use the saved state " + path + " (" + failure.message +
            "); this session's saved state is kept in memory only");
        return store;
    }
    const std::string aside = setAside(path, ec);
    if (aside.empty()) {
        say("the saved state " + path + " cannot be read (" + failure.message + ") nor moved aside (" + ec.message() +
            "); this session's saved state is kept in memory only");
        return store;
    }
    // Keeps the first reason, as a second failure overwrites `failure`.
    const std::string why = failure.message;
    store->db_ = Database::open(path, store->entries_, failure);
    if (!store->db_) {
        store->entries_.clear();
        say("the saved state " + path + " could not be read (" + why + ") and is kept as " + aside +
            "; a new one cannot be made (" + failure.message + "), so this session's saved state is kept in memory only");
        return store;
    }
    say("the saved state " + path + " could not be read (" + why + "); it is kept as " + aside +
        " and the game goes on with an empty store");
    return store;
}

const std::string* SettingsStore::get(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

// The map changes first, so the session reads the new value even when the write fails.
void SettingsStore::set(const std::string& key, const std::string& value) {
    entries_.insert_or_assign(key, value);
    if (db_) written(db_->upsert(key, value));
}

void SettingsStore::deleteKey(const std::string& key) {
    entries_.erase(key);
    if (db_) written(db_->remove(key));
}

void SettingsStore::deleteAll() {
    entries_.clear();
    if (db_) written(db_->removeAll());
}

void SettingsStore::save() {
    if (db_) written(db_->checkpoint());
}

// Called only with a database open, since it uses db_. The hook runs after each success, a
// checkpoint included; a failure is told once per store, and later ones stay silent.
void SettingsStore::written(bool ok) {
    if (ok && commitLanded) commitLanded();
    if (ok || writeFailureSaid_) return;
    writeFailureSaid_ = true;
    say("saving to " + db_->path + " failed (" + db_->lastError + "); changes of this session may be lost");
}

SettingsStore& SettingsStore::current() {
    // Made on first use and never given a database.
    static SettingsStore memory;
    return current_ ? *current_ : memory;
}
