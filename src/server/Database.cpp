/*
 * Runs SQL transactions on SQLite or PostgreSQL over a bounded pool of connections. Database::open
 * picks the backend from the address; transact then calls that backend's attempt, which borrows a
 * connection, begins a transaction, hands the caller's function a SqlTx and commits once it
 * returns. Library errors become SqlError, whose kind steers the rest: Connection makes the pool
 * drop the connection, Retry and Connection make transact try again, other kinds go to the caller.
 * Both backends return non-null columns as text, which SqlRow converts on request.
 */
#include "server/Database.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <pqxx/pqxx>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts attempts, the first included: seven pauses of 5, 10, ... 35 ms, 140 ms in all, lie
// between the eight.
constexpr int kRetries = 8;

// ---- a pool of connections of one kind ----

template <class Connection>
class Pool {
public:
    // Opens nothing yet: take() calls `make` on demand, until `size` connections exist.
    Pool(int size, std::function<std::unique_ptr<Connection>()> make) : size_(size), make_(std::move(make)) {}

    // A connection for this call, returned to the pool when done; a broken one is dropped instead.
    template <class F>
    void with(F&& f) {
        // Waits without a time limit while all connections are lent out. A nested call from inside
        // `f` needs a second connection, so it can wait on itself when the pool is used up.
        std::unique_ptr<Connection> c = take();
        try {
            f(*c);
        } catch (const SqlError& e) {
            // Giving back null frees the place, so that a later take() opens a fresh connection
            // instead of reusing the dead one.
            if (e.kind == SqlError::Kind::Connection) c.reset();
            give(std::move(c));
            throw;
        } catch (...) {
            give(std::move(c));
            throw;
        }
        give(std::move(c));
    }

private:
    std::unique_ptr<Connection> take() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        // The place is claimed before the lock is released, so two threads cannot both take the
        // last one. Connecting may be slow and runs unlocked, so others can still take and give
        // meanwhile.
        ++open_;
        lock.unlock();
        try {
            return make_();
        } catch (...) {
            // The claimed place goes back and one waiter is woken; otherwise each failed connect
            // would shrink the pool for good.
            std::lock_guard relock(mutex_);
            --open_;
            cv_.notify_one();
            throw;
        }
    }
    void give(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        if (c) idle_.push_back(std::move(c));
        else --open_;
        cv_.notify_one();
    }

    const int size_;
    std::function<std::unique_ptr<Connection>()> make_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // Connections idle, lent out or being opened; stays between 0 and size_.
    int open_ = 0;
};

// ---- SQLite ----

class SqliteConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // SQLite usually leaves a handle even when opening fails, and it holds the message. So
            // the text is copied first and the handle closed here, as the destructor does not run
            // for a constructor that throws.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw SqlError(fmt::format("cannot open {}: {}", path, why), SqlError::Kind::Connection);
        }
        sqlite3_busy_timeout(db_, 10000);
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection, so each new one has to turn it on.
        run("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() { sqlite3_close_v2(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void run(const char* sql) { exec(sql, {}); }

    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) fail("prepare");
        // Finalizes the statement on every way out. When fail() throws, it has already copied the
        // error text by the time this runs.
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{st};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite treats $1 as a name, not a position, so the index is looked up by name. A
            // parameter the statement doesn't mention gives 0 and is skipped.
            const int at = sqlite3_bind_parameter_index(st, fmt::format("${}", i + 1).c_str());
            if (at == 0) continue;
            int rc = SQLITE_OK;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) rc = sqlite3_bind_null(st, at);
                    else if constexpr (std::is_same_v<T, std::int64_t>) rc = sqlite3_bind_int64(st, at, v);
                    else if constexpr (std::is_same_v<T, double>) rc = sqlite3_bind_double(st, at, v);
                    else rc = sqlite3_bind_text(st, at, v.data(), int(v.size()), SQLITE_TRANSIENT);
                },
                params[i]);
            if (rc != SQLITE_OK) fail("bind");
        }
        SqlResult out;
        while (true) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail("step");
            SqlRow row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.cols.emplace_back();
                } else {
                    // The text is fetched before its size: the call may convert the value, and the
                    // size then is that of the converted text. Using the size keeps any zero bytes
                    // inside.
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.cols.emplace_back(std::string(t, size_t(sqlite3_column_bytes(st, c))));
                }
            }
            out.rows.push_back(std::move(row));
        }
        // SQLite keeps this count until the next INSERT, UPDATE or DELETE, so after a SELECT it
        // still tells of an earlier statement.
        out.affected = sqlite3_changes(db_);
        return out;
    }

private:
    [[noreturn]] void fail(const char* what) {
        // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY. The
        // unique checks below need the full code, as the primary one is the same for every kind of
        // constraint.
        const int code = sqlite3_extended_errcode(db_) & 0xff;
        const std::string message = fmt::format("sqlite {}: {}", what, sqlite3_errmsg(db_));
        if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ||
            sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw SqlError(message, SqlError::Kind::Unique);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw SqlError(message, SqlError::Kind::Retry);
        throw SqlError(message, SqlError::Kind::Other);
    }

    sqlite3* db_ = nullptr;
};

class SqliteTx : public SqlTx {
public:
    explicit SqliteTx(SqliteConnection& c) : c_(c) {}
    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override { return c_.exec(sql, params); }
    Dialect dialect() const override { return Dialect::Sqlite; }

private:
    SqliteConnection& c_;
};

class SqliteDatabase : public Database {
public:
    SqliteDatabase(const std::string& path, int poolSize)
        : path_(path), pool_(poolSize, [path] { return std::make_unique<SqliteConnection>(path); }) {
        pool_.with([](SqliteConnection&) {});  // opens the file now, so that a bad path fails at start
    }
    Dialect dialect() const override { return Dialect::Sqlite; }
    std::string description() const override { return "sqlite " + path_; }

protected:
    void attempt(const std::function<void(SqlTx&)>& work, bool write) override {
        pool_.with([&](SqliteConnection& c) {
            // BEGIN stands outside the try, as there is nothing to roll back when it fails. A
            // plain BEGIN takes no lock until the first statement; a later change to a write lock
            // could then fail as busy.
            c.run(write ? "BEGIN IMMEDIATE" : "BEGIN");
            try {
                SqliteTx tx(c);
                work(tx);
                c.run("COMMIT");
            } catch (...) {
                try {
                    c.run("ROLLBACK");
                } catch (const SqlError&) {
                    // nothing was open: the failure came before it
                }
                throw;
            }
        });
    }

private:
    std::string path_;
    Pool<SqliteConnection> pool_;
};

// ---- PostgreSQL ----

SqlError pgError(const std::exception& e) {
    // A lost connection is known by its type, the other cases by their SQLSTATE: 23505 is a unique
    // violation, 40001 a serialisation failure, 40P01 a deadlock, class 08 a connection error and
    // 57P01 a server shutdown.
    if (dynamic_cast<const pqxx::broken_connection*>(&e)) return SqlError(e.what(), SqlError::Kind::Connection);
    if (const auto* s = dynamic_cast<const pqxx::sql_error*>(&e)) {
        const std::string& state = s->sqlstate();
        if (state == "23505") return SqlError(e.what(), SqlError::Kind::Unique);
        if (state == "40001" || state == "40P01") return SqlError(e.what(), SqlError::Kind::Retry);
        if (state.starts_with("08") || state == "57P01") return SqlError(e.what(), SqlError::Kind::Connection);
    }
    return SqlError(e.what(), SqlError::Kind::Other);
}

class PgTx : public SqlTx {
public:
    explicit PgTx(pqxx::work& w) : w_(w) {}
    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        // Values travel as text, with an empty optional for null, and PostgreSQL reads each as the
        // type the statement calls for.
        std::vector<std::optional<std::string>> text;
        text.reserve(params.size());
        for (const SqlValue& p : params) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) text.emplace_back();
                    else if constexpr (std::is_same_v<T, std::string>) text.emplace_back(v);
                    else if constexpr (std::is_same_v<T, double>) text.emplace_back(fmt::format("{}", v));
                    else text.emplace_back(std::to_string(v));
                },
                p);
        }
        const pqxx::result r = w_.exec_params(sql, pqxx::prepare::make_dynamic_params(text));
        SqlResult out;
        out.affected = std::int64_t(r.affected_rows());
        for (const auto& row : r) {
            SqlRow o;
            for (const auto& f : row) {
                if (f.is_null()) o.cols.emplace_back();
                else o.cols.emplace_back(std::string(f.c_str(), f.size()));
            }
            out.rows.push_back(std::move(o));
        }
        return out;
    }
    Dialect dialect() const override { return Dialect::Postgres; }

private:
    pqxx::work& w_;
};

class PgDatabase : public Database {
public:
    PgDatabase(const std::string& url, int poolSize)
        : url_(url), pool_(poolSize, [url] {
              try {
                  return std::make_unique<pqxx::connection>(url);
              } catch (const std::exception& e) {
                  throw pgError(e);
              }
          }) {
        // Connects once at start, so that a bad address or an unreachable server throws from
        // Database::open, outside transact's retries.
        pool_.with([](pqxx::connection&) {});
    }
    Dialect dialect() const override { return Dialect::Postgres; }
    // The address without its user information (a password may be there).
    std::string description() const override {
        const size_t scheme = url_.find("://");
        const size_t at = url_.rfind('@');
        if (scheme == std::string::npos || at == std::string::npos || at < scheme) return "postgresql " + url_;
        return "postgresql " + url_.substr(0, scheme + 3) + url_.substr(at + 1);
    }

protected:
    void attempt(const std::function<void(SqlTx&)>& work, bool) override {
        pool_.with([&](pqxx::connection& c) {
            try {
                // Leaving this block without commit() rolls back, as pqxx::work does so when
                // destroyed; that happens before the connection returns to the pool.
                pqxx::work w(c);
                PgTx tx(w);
                work(tx);
                w.commit();
            } catch (const SqlError&) {
                throw;
            } catch (const pqxx::failure& e) {
                // Statement errors pass through PgTx::exec and the caller's function as pqxx
                // exceptions and become SqlError only here.
                throw pgError(e);
            }
        });
    }

private:
    std::string url_;
    Pool<pqxx::connection> pool_;
};

}  // namespace

// Null reads as empty text; null() tells the two apart. The reference points into the row, or to
// the static string, so it must not outlive the row. A column out of range throws
// std::out_of_range.
const std::string& SqlRow::text(size_t i) const {
    static const std::string empty;
    const auto& c = cols.at(i);
    return c ? *c : empty;
}

// Null, text that doesn't start with a number and a value out of range all give 0. Parsing stops
// at the first character that doesn't fit, so "3.7" gives 3.
std::int64_t SqlRow::integer(size_t i) const {
    const auto& c = cols.at(i);
    if (!c) return 0;
    try {
        return std::stoll(*c);
    } catch (const std::exception&) {
        return 0;
    }
}

double SqlRow::real(size_t i) const {
    const auto& c = cols.at(i);
    if (!c) return 0;
    try {
        return std::stod(*c);
    } catch (const std::exception&) {
        return 0;
    }
}

std::unique_ptr<Database> Database::open(const std::string& where, int poolSize) {
    if (where.starts_with("postgresql://") || where.starts_with("postgres://"))
        return std::make_unique<PgDatabase>(where, poolSize);
    return std::make_unique<SqliteDatabase>(where, poolSize);
}

// `work` may run up to kRetries times, so whatever it changes outside the transaction must stand
// being done again. A unique violation, or an exception that isn't SqlError, leaves at once.
void Database::transact(const std::function<void(SqlTx&)>& work, bool write) {
    for (int attemptNo = 1;; ++attemptNo) {
        try {
            attempt(work, write);
            return;
        } catch (const SqlError& e) {
            const bool again = e.kind == SqlError::Kind::Retry || e.kind == SqlError::Kind::Connection;
            if (!again || attemptNo >= kRetries) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attemptNo));
        }
    }
}

SqlResult Database::exec(const std::string& sql, const std::vector<SqlValue>& params, bool write) {
    SqlResult out;
    // Assigned, not appended to, so a repeated attempt replaces the rows of the one before.
    transact([&](SqlTx& tx) { out = tx.exec(sql, params); }, write);
    return out;
}
