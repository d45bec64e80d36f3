#include "platform/store/SettingsStore.h"

#include "platform/core/FileSync.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
// The fresh file a rescue builds before it takes the damaged file's place.
constexpr const char* kRescueSuffix = ".rescue";
constexpr const char* kCannotSave = "Progress cannot be saved";
constexpr int kOpenWaitMs = 2000;  // at open, before any frame runs
constexpr auto kRetryAfterFailure = std::chrono::seconds(1);

void say(const std::string& message) { std::fprintf(stderr, "lanerun: %s\n", message.c_str()); }

bool busy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// Failures that mean the file's content is not a store we can read, as opposed to a file we may not
// use right now (busy, read-only, no space, an I/O error).
bool unreadableContent(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a prefs table of another shape
    case SQLITE_MISMATCH: return true;
    default: return false;
    }
}

// Failures of a file that may well be written a moment later (a full disk, an I/O error, a lock held
// too long): opening it is tried again at the next commit.
bool transient(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT: return true;
    default: return false;
    }
}

// The write version of a store file's header (byte 18: 1 for a rollback journal, 2 for WAL) when it is
// one SQLite does not know, else 0. SQLite opens such a file for reading only; since no SQLite ever
// wrote one, it is damage.
int unknownWriteVersion(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned char header[20];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (n != ssize_t(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
    return header[18] > 2 ? header[18] : 0;
}

// An empty file (a valid empty store) made with the mode 0600 where none is, so that SQLite, which
// gives its journals the mode of their store, makes none readable by others.
void makePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// The file name as an SQLite URI, so that query parameters can open it read-only.
std::string fileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + query;
}

int exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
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

// Every row of the table, read from the table itself in the order the rows were made, so that a
// damaged index cannot hide one and, of two rows with one key, the later wins. Rows read before an
// error are kept; the error is returned.
int readRows(sqlite3* db, std::unordered_map<std::string, std::string>& entries) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED ORDER BY rowid", -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        if (!key) continue;
        const std::string k(key, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        entries.insert_or_assign(k, value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(select, 1)))
                                          : std::string());
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct Failure {
    int code = SQLITE_OK;
    std::string message;
};

// Reads what a file holds without writing anything. Without a write-ahead log beside it, the file is
// all there is, and it is read as an unchanging file, so that no shared-memory index is made beside
// it either; with one, read-only through the log first, then the file alone when the log's index
// cannot be made. False when nothing could be read.
bool readOnly(const std::string& path, std::unordered_map<std::string, std::string>& entries, Failure& failure) {
    std::error_code ec;
    std::vector<const char*> queries = {"?mode=ro", "?immutable=1"};
    if (!fs::exists(path + "-wal", ec)) queries.erase(queries.begin());
    for (const char* query : queries) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(fileUri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, kOpenWaitMs);
            std::unordered_map<std::string, std::string> found;
            // A file made but not yet given its table holds no entries.
            std::string tables;
            rc = exec(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &tables);
            if (rc == SQLITE_OK && tables == "0") {
                entries.clear();
                sqlite3_close_v2(db);
                return true;
            }
            if (rc == SQLITE_OK) rc = readRows(db, found);
            if (rc == SQLITE_OK || !found.empty()) {
                entries = std::move(found);
                sqlite3_close_v2(db);
                return true;
            }
        }
        failure = {rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        sqlite3_close_v2(db);
    }
    return false;
}

void removeWithCompanions(const std::string& path) {
    std::error_code ec;
    for (const char* c : {"", "-journal", "-wal", "-shm"}) fs::remove(path + c, ec);
}

// A complete store file holding `entries`, made in one transaction and synced; the error, or nothing.
std::optional<std::string> writeFresh(const std::string& path, const std::unordered_map<std::string, std::string>& entries) {
    removeWithCompanions(path);
    makePrivateFile(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = exec(db, kCreateTable);
    if (rc == SQLITE_OK) rc = exec(db, "BEGIN");
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
    for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
        sqlite3_bind_text64(insert, 1, it->first.data(), it->first.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(insert, 2, it->second.data(), it->second.size(), SQLITE_STATIC, SQLITE_UTF8);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    std::string mode;
    if (rc == SQLITE_OK)
        rc = exec(db, SettingsStore::rollbackJournal ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL", &mode);
    std::optional<std::string> error;
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (sqlite3_close(db) != SQLITE_OK && !error) error = "cannot close the new file";
    if (error) removeWithCompanions(path);
    return error;
}

// Keeps the damaged file as <path>.corrupt-<timestamp>[-n] (never over anything) and puts the fresh
// file in its place. The old name always holds one of the two, so a kill on the way loses nothing:
// the damaged file is linked aside before the fresh one replaces it. Returns the name kept aside, or
// the empty text (and the damaged file still in place) when that fails.
std::string replaceDamaged(const std::string& path, const std::string& fresh, std::error_code& ec) {
    static constexpr const char* companions[] = {"", "-wal", "-shm"};
    const std::string base = path + ".corrupt-" + utcStamp();
    std::string aside = base;
    for (int n = 1;; ++n) {
        bool free = true;
        for (const char* c : companions) free = free && !fs::exists(aside + c, ec);
        if (free) break;
        aside = base + "-" + std::to_string(n);
    }
    fs::create_hard_link(path, aside, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(path, aside, ec);
        if (ec) return "";
    }
    for (const char* c : {"-wal", "-shm"}) {
        if (!fs::exists(path + c, ec)) continue;
        fs::rename(path + c, aside + c, ec);
        if (ec) return "";
    }
    fs::rename(fresh, path, ec);
    if (ec) return "";
    syncDirectory(fs::path(path).parent_path().string());
    return aside;
}

}  // namespace

// The advisory lock of a data directory, held by the one program that writes it.
class SettingsStore::DirLock {
public:
    enum class Outcome { Held, Taken, Unsupported };
    static Outcome take(const std::string& dir, std::unique_ptr<DirLock>& lock) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return Outcome::Unsupported;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::Held : Outcome::Unsupported;
        }
        lock.reset(new DirLock(fd));
        return Outcome::Taken;
    }
    ~DirLock() { ::close(fd_); }

private:
    explicit DirLock(int fd) : fd_(fd) {}
    int fd_;
};

// One SQLite connection that reads and writes the store's file, with its statements prepared once.
class SettingsStore::Database {
public:
    // Opens the file (made if missing), checks it and loads every entry; nullptr and why on failure.
    static std::unique_ptr<Database> open(const std::string& path, std::unordered_map<std::string, std::string>& entries,
                                          Failure& failure, int waitMs = kOpenWaitMs);
    ~Database();

    // One transaction: the table emptied first when clearAll, then every change. SQLITE_OK, or the
    // error, after which nothing of it is in the file.
    int land(bool clearAll, const std::map<std::string, std::optional<std::string>>& changes, int waitMs);
    bool checkpoint();

    std::string path;
    std::string lastError;

private:
    int prepare(const char* sql, sqlite3_stmt** stmt);
    int run(sqlite3_stmt* stmt, const std::string* key = nullptr, const std::string* value = nullptr);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

std::unique_ptr<SettingsStore::Database> SettingsStore::Database::open(const std::string& path,
                                                                       std::unordered_map<std::string, std::string>& entries,
                                                                       Failure& failure, int waitMs) {
    auto d = std::make_unique<Database>();
    d->path = path;
    if (const int version = unknownWriteVersion(path)) {
        failure = {SQLITE_CORRUPT,
                   "its header names write version " + std::to_string(version) + ", which SQLite never writes"};
        return nullptr;
    }
    makePrivateFile(path);
    int rc = sqlite3_open_v2(path.c_str(), &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](int code) {
        failure = {code, d->db_ ? sqlite3_errmsg(d->db_) : sqlite3_errstr(code)};
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(d->db_, 1);
    sqlite3_busy_timeout(d->db_, waitMs);

    std::string mode;
    if ((rc = exec(d->db_, SettingsStore::rollbackJournal ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL",
                   &mode)) != SQLITE_OK)
        return fail(rc);
    // A file SQLite opens only for reading (a read-only file, directory or file system).
    if (sqlite3_db_readonly(d->db_, "main") == 1) {
        failure = {SQLITE_READONLY, "it can only be read"};
        return nullptr;
    }
    // Without WAL (a file system without shared memory) only a full sync keeps a power cut from
    // damaging the file.
    if ((rc = exec(d->db_, mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) != SQLITE_OK)
        return fail(rc);
    if ((rc = exec(d->db_, kCreateTable)) != SQLITE_OK) return fail(rc);
    // The full check: an index that disagrees with its table passes the quick one, and every later
    // write of such a key would go to a row no reading finds. The file is small. Any error of the
    // check itself (out of memory, say) means its content cannot be trusted either.
    std::string check;
    rc = exec(d->db_, "PRAGMA integrity_check", &check);
    if (busy(rc)) return fail(rc);
    if (rc != SQLITE_OK || check != "ok") {
        failure = {SQLITE_CORRUPT, rc != SQLITE_OK ? sqlite3_errmsg(d->db_) : check.substr(0, check.find('\n'))};
        return nullptr;
    }
    if ((rc = readRows(d->db_, entries)) != SQLITE_OK) return fail(rc);

    if ((rc = d->prepare("BEGIN IMMEDIATE", &d->begin_)) != SQLITE_OK ||
        (rc = d->prepare("COMMIT", &d->commit_)) != SQLITE_OK || (rc = d->prepare("ROLLBACK", &d->rollback_)) != SQLITE_OK ||
        (rc = d->prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         &d->upsert_)) != SQLITE_OK ||
        (rc = d->prepare("DELETE FROM prefs WHERE key = ?1", &d->delete_)) != SQLITE_OK ||
        (rc = d->prepare("DELETE FROM prefs", &d->deleteAll_)) != SQLITE_OK)
        return fail(rc);
    return d;
}

SettingsStore::Database::~Database() {
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, upsert_, delete_, deleteAll_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

int SettingsStore::Database::prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
}

int SettingsStore::Database::run(sqlite3_stmt* stmt, const std::string* key, const std::string* value) {
    if (key) sqlite3_bind_text64(stmt, 1, key->data(), key->size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) sqlite3_bind_text64(stmt, 2, value->data(), value->size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        rc = sqlite3_extended_errcode(db_);
        lastError = sqlite3_errmsg(db_);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SettingsStore::Database::land(bool clearAll, const std::map<std::string, std::optional<std::string>>& changes,
                                  int waitMs) {
    sqlite3_busy_timeout(db_, waitMs);
    int rc = run(begin_);
    if (rc != SQLITE_OK) return rc;
    if (clearAll) rc = run(deleteAll_);
    for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it)
        rc = it->second ? run(upsert_, &it->first, &*it->second) : run(delete_, &it->first);
    if (rc == SQLITE_OK) rc = run(commit_);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
        const std::string why = lastError;
        run(rollback_);
        lastError = why;
    }
    return rc;
}

bool SettingsStore::Database::checkpoint() {
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) lastError = sqlite3_errmsg(db_);
    return rc == SQLITE_OK;
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    if (current_ == this) current_ = nullptr;
    if (!persistent() || !hasPending()) return;
    if (!flush(std::chrono::milliseconds(1000)))
        say("the last changes could not be saved to " + path_ + " (" + (db_ ? db_->lastError : lastError_) + ")");
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dataDir, Access access) {
    auto store = std::make_unique<SettingsStore>();
    const std::string path = (fs::path(dataDir) / kFileName).string();
    std::error_code ec;
    Failure failure;
    auto inMemory = [&](const std::string& why) {
        say(why + "; this session's progress is kept in memory only");
        store->saveProblem_ = kCannotSave;
        return std::move(store);
    };

    if (access == Access::Read) {
        if (!fs::exists(path, ec)) return store;
        if (!readOnly(path, store->entries_, failure)) {
            store->readable_ = false;
            say("cannot read the saved state " + path + " (" + failure.message + ")");
        }
        return store;
    }

    makePrivateDataDir(dataDir, ec);
    if (ec) return inMemory("cannot make the data directory " + dataDir + " (" + ec.message() + ")");
    if (DirLock::take(dataDir, store->lock_) == DirLock::Outcome::Held) {
        store->inUse_ = true;
        store->readable_ = false;
        return store;
    }
    // What a rescue killed on the way left behind.
    removeWithCompanions(path + kRescueSuffix);

    store->path_ = path;
    store->db_ = Database::open(path, store->entries_, failure);
    if (store->db_) return store;
    store->entries_.clear();
    if (!unreadableContent(failure.code)) {
        // The file cannot be written now: the player keeps what it holds, and unless it can never be
        // written, the changes wait for the file to open at a later commit.
        const Failure why = failure;
        const bool loaded = !fs::exists(path, ec) || readOnly(path, store->entries_, failure);
        store->readable_ = loaded;
        if (loaded && transient(why.code)) {
            store->reopen_ = true;
            store->failureSaid_ = true;
            store->lastError_ = why.message;
            say("cannot open the saved state " + path + " for writing (" + why.message +
                "); what it holds is loaded, and the changes are kept and tried again");
            return store;
        }
        return inMemory("cannot write the saved state " + path + " (" + failure.message + ")" +
                        (loaded ? "; what it holds is loaded" : ""));
    }

    // Damaged: whatever can still be read goes into a fresh file, and the old one is kept aside.
    const std::string why = failure.message;
    std::unordered_map<std::string, std::string> rescued;
    readOnly(path, rescued, failure);
    const std::string fresh = path + kRescueSuffix;
    std::string aside;
    if (auto error = writeFresh(fresh, rescued)) {
        failure.message = *error;
    } else {
        aside = replaceDamaged(path, fresh, ec);
        if (aside.empty()) failure.message = ec.message();
    }
    if (aside.empty()) {
        removeWithCompanions(fresh);
        store->entries_ = std::move(rescued);
        return inMemory("the saved state " + path + " is damaged (" + why + ") and cannot be replaced (" + failure.message +
                        ")");
    }
    store->db_ = Database::open(path, store->entries_, failure);
    if (!store->db_) {
        store->entries_ = std::move(rescued);
        return inMemory("the saved state " + path + " is damaged (" + why + "), kept as " + aside +
                        ", and the new one cannot be used (" + failure.message + ")");
    }
    if (rescued.empty())
        say("the saved state " + path + " could not be read (" + why + "); it is kept as " + aside +
            " and the game goes on with an empty store");
    else
        say("the saved state " + path + " is damaged (" + why + "); its " + std::to_string(rescued.size()) +
            " readable entries are in a fresh store, and the old file is kept as " + aside);
    return store;
}

const std::string* SettingsStore::get(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void SettingsStore::set(const std::string& key, const std::string& value) {
    entries_.insert_or_assign(key, value);
    if (persistent()) pending_.insert_or_assign(key, value);
}

void SettingsStore::deleteKey(const std::string& key) {
    entries_.erase(key);
    if (persistent()) pending_.insert_or_assign(key, std::nullopt);
}

void SettingsStore::deleteAll() {
    entries_.clear();
    if (!persistent()) return;
    pending_.clear();
    clearAll_ = true;
}

SettingsStore::Commit SettingsStore::commit() {
    if (!persistent() || !hasPending()) return Commit::Nothing;
    if (std::chrono::steady_clock::now() < retryAt_) return Commit::Failed;
    if (!db_) {
        const int rc = reopen(0);
        if (busy(rc)) return Commit::Busy;
        if (rc != SQLITE_OK) return persistent() ? Commit::Failed : Commit::Nothing;
    }
    const int rc = db_->land(clearAll_, pending_, 0);
    if (rc == SQLITE_OK) {
        pending_.clear();
        clearAll_ = false;
        saveProblem_.clear();
        if (onCommit) onCommit();
        return Commit::Landed;
    }
    if (busy(rc)) return Commit::Busy;
    failed(db_->lastError);
    return Commit::Failed;
}

bool SettingsStore::flush(std::chrono::milliseconds wait) {
    if (!persistent() || !hasPending()) return !hasPending();
    if (!db_ && reopen(static_cast<int>(wait.count())) != SQLITE_OK) return false;
    const int rc = db_->land(clearAll_, pending_, static_cast<int>(wait.count()));
    if (rc != SQLITE_OK) {
        if (!busy(rc)) failed(db_->lastError);
        return false;
    }
    pending_.clear();
    clearAll_ = false;
    saveProblem_.clear();
    if (onCommit) onCommit();
    return true;
}

bool SettingsStore::save() {
    if (!persistent()) return false;
    if (!flush() || !db_) return false;
    db_->checkpoint();  // the changes are in the file already; a checkpoint a reader holds up can wait
    return true;
}

void SettingsStore::failed(const std::string& why) {
    lastError_ = why;
    retryAt_ = std::chrono::steady_clock::now() + kRetryAfterFailure;
    saveProblem_ = kCannotSave;
    if (failureSaid_) return;
    failureSaid_ = true;
    say("saving to " + path_ + " failed (" + why + "); the changes are kept and tried again");
}

int SettingsStore::reopen(int waitMs) {
    // The file was loaded when the store opened, and no other program has written it since (this one
    // holds the directory's lock): what it holds now is in memory already.
    std::unordered_map<std::string, std::string> onFile;
    Failure failure;
    db_ = Database::open(path_, onFile, failure, waitMs);
    if (db_) {
        reopen_ = false;
        return SQLITE_OK;
    }
    if (busy(failure.code)) return failure.code;
    if (transient(failure.code)) failed(failure.message);
    else keepInMemory("the saved state " + path_ + " cannot be opened (" + failure.message + ")");
    return failure.code == SQLITE_OK ? SQLITE_ERROR : failure.code;
}

void SettingsStore::keepInMemory(const std::string& why) {
    db_.reset();
    reopen_ = false;
    pending_.clear();
    clearAll_ = false;
    saveProblem_ = kCannotSave;
    say(why + "; this session's progress is kept in memory only");
}

SettingsStore& SettingsStore::current() {
    static SettingsStore memory;
    return current_ ? *current_ : memory;
}
