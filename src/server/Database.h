// src/server/Database.h: the server's SQL database, SQLite or PostgreSQL, behind one small interface.
//
// Statements are written once for both, with numbered parameters ($1, $2, ...) bound as values, never
// spliced into the text. A Database holds a pool of connections (one per thread that needs one at a
// time); `transact` runs a function in one transaction on a pooled connection, and runs it again when
// the database asks for a retry (a serialisation failure, a deadlock, a busy SQLite file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

enum class Dialect { Sqlite, Postgres };

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

struct SqlRow {
    std::vector<std::optional<std::string>> cols;  // each column as text, or null
    bool null(size_t i) const { return !cols.at(i); }
    const std::string& text(size_t i) const;
    std::int64_t integer(size_t i) const;
    double real(size_t i) const;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    std::int64_t affected = 0;  // rows changed by an INSERT, UPDATE or DELETE
};

struct SqlError : std::runtime_error {
    enum class Kind { Other, Unique, Retry, Connection };
    SqlError(const std::string& message, Kind kind) : std::runtime_error(message), kind(kind) {}
    Kind kind;
};

// One transaction's statements.
class SqlTx {
public:
    virtual ~SqlTx() = default;
    virtual SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    virtual Dialect dialect() const = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // `postgresql://...` (or `postgres://...`) opens PostgreSQL; anything else is a SQLite file path.
    // Throws SqlError when the database cannot be reached.
    static std::unique_ptr<Database> open(const std::string& where, int poolSize);

    virtual Dialect dialect() const = 0;
    // A function in one transaction: committed when it returns, rolled back when it throws. `write`
    // tells SQLite to take the write lock at the start (so the transaction never waits half-way).
    void transact(const std::function<void(SqlTx&)>& work, bool write = true);
    // One statement in its own transaction.
    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params = {}, bool write = true);
    // What the log and /health say it is, without a password.
    virtual std::string description() const = 0;

protected:
    // Runs one attempt of the transaction on a pooled connection.
    virtual void attempt(const std::function<void(SqlTx&)>& work, bool write) = 0;
};
