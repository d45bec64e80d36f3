/*
 * Keeps accounts, submissions, boards and rate counters in SQL that works on both SQLite and
 * PostgreSQL. A submission is a row that changes state: submit inserts it as queued, claim leases
 * it to an owner as running, and finish makes it ranked or rejected and enters it on the boards,
 * while requeue sends it back. A ranked run keeps its JSON only while some board places it high
 * enough; finish decides this first and tidy checks it again later. migrate creates the tables, so
 * it has to run before the other methods.
 */
#include "server/Store.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

// Each step of the schema, in order; "{id}" is the dialect's auto-numbered key.
const char* const kMigrations[] = {
    // 1: accounts, submissions (the queue too), boards, rate counters.
    R"(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  name TEXT,
  created_at BIGINT NOT NULL
);
CREATE TABLE submissions (
  id {id},
  account TEXT NOT NULL REFERENCES accounts(id),
  seed BIGINT NOT NULL,
  build TEXT NOT NULL,
  claim_distance DOUBLE PRECISION NOT NULL,
  claim_coins INTEGER NOT NULL,
  frames BIGINT NOT NULL,
  seconds DOUBLE PRECISION NOT NULL,
  run TEXT,
  state TEXT NOT NULL,
  reason TEXT,
  distance DOUBLE PRECISION,
  coins INTEGER,
  submitted_at BIGINT NOT NULL,
  verified_at BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0,
  owner TEXT,
  lease_until BIGINT,
  UNIQUE (account, seed)
);
CREATE INDEX submissions_queue ON submissions (build, id) WHERE state IN ('queued', 'running');
CREATE INDEX submissions_state ON submissions (state, reason);
CREATE TABLE board (
  period TEXT NOT NULL,
  account TEXT NOT NULL REFERENCES accounts(id),
  distance DOUBLE PRECISION NOT NULL,
  coins INTEGER NOT NULL,
  submission BIGINT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (period, account)
);
CREATE INDEX board_rank ON board (period, distance DESC, submission);
CREATE INDEX board_submission ON board (submission);
CREATE INDEX submissions_kept ON submissions (id) WHERE state = 'ranked' AND run IS NOT NULL;
CREATE TABLE rate_counts (
  key TEXT PRIMARY KEY,
  bucket BIGINT NOT NULL,
  count BIGINT NOT NULL
);
)",
};

// Cuts at each semicolon without regard to quotes or comments, so a migration must not have one
// inside a string literal or an SQL comment.
std::vector<std::string> statements(const std::string& script) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < script.size()) {
        size_t end = script.find(';', from);
        if (end == std::string::npos) end = script.size();
        std::string s = script.substr(from, end - from);
        // Drops blank pieces, such as the newline that follows a script's last semicolon.
        if (s.find_first_not_of(" \n\t") != std::string::npos) out.push_back(s);
        // With no semicolon left, end is the script's size, so from passes it and the loop ends.
        from = end + 1;
    }
    return out;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// Runs among the first this many of a board are kept for players to watch; the others are dropped
// once verified (their verdicts stay).
constexpr int kKeptRuns = 1000;

// entryOf reads these columns by position, so a change of order here needs the same change there.
// The aliases are those of the FROM clause in Store::board.
const char* kBoardColumns = "b.account, a.name, b.distance, b.coins, b.submission, b.at";

// Leaves rank at 0: it is not a column, and Store::board works it out from an entry's place among
// the others. The name stays empty for an account that has not set one.
BoardEntry entryOf(const SqlRow& r) {
    BoardEntry e;
    e.account = r.text(0);
    if (!r.null(1)) e.name = r.text(1);
    e.distance = r.real(2);
    e.coins = std::int32_t(r.integer(3));
    e.submission = r.integer(4);
    e.at = r.integer(5);
    return e;
}

// Reads the columns in the order of the SELECT in Store::submission. The nullable ones stay empty
// until there is a verdict, and reason stays empty for a ranked run as well.
Submission submissionOf(const SqlRow& r) {
    Submission s;
    s.id = r.integer(0);
    s.account = r.text(1);
    s.seed = std::uint32_t(r.integer(2));
    s.build = r.text(3);
    s.claimDistance = r.real(4);
    s.claimCoins = std::int32_t(r.integer(5));
    s.state = r.text(6);
    if (!r.null(7)) s.reason = r.text(7);
    if (!r.null(8)) s.distance = r.real(8);
    if (!r.null(9)) s.coins = std::int32_t(r.integer(9));
    s.submittedAt = r.integer(10);
    if (!r.null(11)) s.verifiedAt = r.integer(11);
    return s;
}

}  // namespace

const char* boardName(Board b) {
    switch (b) {
    case Board::AllTime: return "all";
    case Board::Week: return "week";
    case Board::Today: return "today";
    }
    // Reached only by a value outside the enum, which a cast can make.
    return "all";
}

// Compares against boardName, so the two directions agree on the spelling. The match is exact:
// "today" is found, "Today" gives nullopt. A new board has to be added to this list too, as the
// compiler does not check it.
std::optional<Board> boardNamed(const std::string& name) {
    for (Board b : {Board::AllTime, Board::Week, Board::Today})
        if (name == boardName(b)) return b;
    return std::nullopt;
}

// The keys are stored in the board table, so a change of format would cut existing rows off from
// their boards. tidy tells days from weeks by the first letter.
std::string periodOf(Board b, std::int64_t unixSeconds) {
    using namespace std::chrono;
    // floor rounds towards the past, so a time before 1970 also falls on its own day.
    const sys_days day = floor<days>(sys_seconds(seconds(unixSeconds)));
    if (b == Board::Today) {
        const year_month_day ymd(day);
        return fmt::format("d{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    }
    if (b == Board::Week) {
        // ISO 8601: the week belongs to the year of its Thursday.
        const unsigned iso = weekday(day).iso_encoding();  // Monday 1 .. Sunday 7
        const sys_days thursday = day + days(4 - int(iso));
        const year y = year_month_day(thursday).year();
        // Counts whole weeks from 1 January to that Thursday. For Friday 2027-01-01 the Thursday
        // is 2026-12-31, 364 days after 1 January 2026, and 364 / 7 + 1 gives w2026-W53.
        const int week = int((thursday - sys_days(y / January / 1)).count()) / 7 + 1;
        return fmt::format("w{:04}-W{:02}", int(y), week);
    }
    return "all";
}

Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}

// Version n is the step kMigrations[n - 1], so new steps go at the end and steps already applied
// keep their place and text. With 0 recorded and one step known the loop runs for v = 1; with 1
// recorded it does nothing.
void Store::migrate() {
    const bool pg = db_->dialect() == Dialect::Postgres;
    // The advisory lock taken inside belongs to the transaction: PostgreSQL lets go of it at
    // commit or rollback, so there is no unlock.
    db_->transact([&](SqlTx& tx) {
        // Concurrent starts on one PostgreSQL database take turns here.
        if (pg) tx.exec("SELECT pg_advisory_xact_lock(7340001)");
        tx.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
        const auto r = tx.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        const int have = int(r.rows.at(0).integer(0));
        const int want = int(std::size(kMigrations));
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        for (int v = have + 1; v <= want; ++v) {
            const std::string script = replaced(kMigrations[v - 1], "{id}",
                                                pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
            for (const std::string& s : statements(script)) tx.exec(s);
            // Recorded in the same transaction as the step's statements, so a step that fails is
            // not marked as applied.
            tx.exec("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                    {std::int64_t(v), std::int64_t(now)});
        }
    });
}

// Needs the table that migrate creates. An empty table gives 0 through COALESCE.
int Store::schemaVersion() {
    return int(db_->exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {}, false).rows.at(0).integer(0));
}

// The name stays NULL until setName. An id or token hash that is already taken breaks a
// constraint, and unlike in submit the exception goes on to the caller.
void Store::createAccount(const std::string& id, const std::string& tokenHash, std::int64_t now) {
    db_->exec("INSERT INTO accounts (id, token_hash, created_at) VALUES ($1, $2, $3)", {id, tokenHash, now});
}

// token_hash is UNIQUE, so at most one row matches. The caller has to hash the token the same way
// as for createAccount.
std::optional<Account> Store::accountByToken(const std::string& tokenHash) {
    const auto r = db_->exec("SELECT id, name, created_at FROM accounts WHERE token_hash = $1", {tokenHash}, false);
    if (r.rows.empty()) return std::nullopt;
    Account a;
    a.id = r.rows[0].text(0);
    if (!r.rows[0].null(1)) a.name = r.rows[0].text(1);
    a.createdAt = r.rows[0].integer(2);
    return a;
}

std::optional<Account> Store::account(const std::string& id) {
    const auto r = db_->exec("SELECT id, name, created_at FROM accounts WHERE id = $1", {id}, false);
    if (r.rows.empty()) return std::nullopt;
    Account a;
    a.id = r.rows[0].text(0);
    if (!r.rows[0].null(1)) a.name = r.rows[0].text(1);
    a.createdAt = r.rows[0].integer(2);
    return a;
}

// An unknown id changes no row, and the caller is not told.
void Store::setName(const std::string& id, const std::string& name) {
    db_->exec("UPDATE accounts SET name = $1 WHERE id = $2", {name, id});
}

// The UNIQUE (account, seed) constraint finds the duplicate, so of two simultaneous sends of one
// seed just one gets in; a SELECT beforehand would leave a gap between check and insert. The row
// stays after the verdict, so a rejected run uses up its seed too. Other database errors are
// passed on.
std::optional<std::int64_t> Store::submit(const NewRun& run, std::int64_t now) {
    try {
        const auto r = db_->exec(
            "INSERT INTO submissions (account, seed, build, claim_distance, claim_coins, frames, seconds, run, state,"
            " submitted_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'queued', $9) RETURNING id",
            {run.account, std::int64_t(run.seed), run.build, run.claimDistance, std::int64_t(run.claimCoins),
             std::int64_t(run.frames), run.seconds, run.run, now});
        return r.rows.at(0).integer(0);
    } catch (const SqlError& e) {
        if (e.kind == SqlError::Kind::Unique) return std::nullopt;
        throw;
    }
}

std::optional<Submission> Store::submission(std::int64_t id) {
    const auto r = db_->exec(
        "SELECT id, account, seed, build, claim_distance, claim_coins, state, reason, distance, coins, submitted_at,"
        " verified_at FROM submissions WHERE id = $1",
        {id}, false);
    if (r.rows.empty()) return std::nullopt;
    return submissionOf(r.rows[0]);
}

// A single UPDATE both picks the row and takes it. Expired leases are found here, by the next
// caller, and not by a timer; a lease that ends exactly at now still holds, since the comparison
// is strict. Ordering by id puts a job whose owner died ahead of those sent after it.
std::optional<Job> Store::claim(const std::string& owner, const std::vector<std::string>& builds, std::int64_t now,
                                std::int64_t leaseUntil) {
    // PostgreSQL does not accept an empty IN list.
    if (builds.empty()) return std::nullopt;
    std::vector<SqlValue> params{owner, leaseUntil, now};
    std::string in;
    for (const std::string& b : builds) {
        // $1 to $3 are taken already, so two builds become "$4, $5".
        params.emplace_back(b);
        in += fmt::format("{}${}", in.empty() ? "" : ", ", params.size());
    }
    const bool pg = db_->dialect() == Dialect::Postgres;
    // attempts goes up when a job is taken, not when it ends, so a try that brings its worker down
    // is counted as well.
    const std::string sql = fmt::format(
        "UPDATE submissions SET state = 'running', owner = $1, lease_until = $2, attempts = attempts + 1"
        " WHERE id = (SELECT id FROM submissions WHERE state IN ('queued', 'running') AND build IN ({})"
        " AND (state = 'queued' OR lease_until < $3) ORDER BY id LIMIT 1{})"
        " RETURNING id, run, attempts",
        in, pg ? " FOR UPDATE SKIP LOCKED" : "");
    const auto r = db_->exec(sql, params);
    if (r.rows.empty()) return std::nullopt;
    return Job{r.rows[0].integer(0), r.rows[0].text(1), int(r.rows[0].integer(2))};
}

// The WHERE clause on owner and state is what stops a late verdict from overwriting another
// owner's. The lease time is not looked at: a verdict that comes after the lease ran out still
// counts if nobody has claimed the job since.
bool Store::finish(std::int64_t id, const std::string& owner, const Outcome& o, std::int64_t now) {
    bool mine = false;
    db_->transact([&](SqlTx& tx) {
        // Set again inside the lambda, so the result holds even if the lambda is run more than
        // once.
        mine = false;
        const auto r = tx.exec(
            "UPDATE submissions SET state = $1, reason = $2, distance = $3, coins = $4, verified_at = $5, owner = NULL,"
            " lease_until = NULL WHERE id = $6 AND owner = $7 AND state = 'running' RETURNING account, submitted_at",
            {std::string(o.ranked ? "ranked" : "rejected"), o.ranked ? SqlValue(nullptr) : SqlValue(o.reason), o.distance,
             std::int64_t(o.coins), now, id, owner});
        if (r.rows.empty()) return;
        mine = true;
        bool kept = false;  // the run holds a place on some board: keep it for watching
        if (o.ranked) {
            const std::string account = r.rows[0].text(0);
            const std::int64_t at = r.rows[0].integer(1);
            // The periods come from the submission time, so a run sent at 23:59 UTC and verified
            // after midnight counts for the day it was sent.
            for (Board b : {Board::AllTime, Board::Week, Board::Today}) {
                // One entry per account and period, replaced only by a longer distance. Against a
                // standing 500, another 500 changes nothing and returns no row, so the earlier run
                // keeps its place; 501 replaces it.
                const auto up = tx.exec(
                    "INSERT INTO board (period, account, distance, coins, submission, at) VALUES ($1, $2, $3, $4, $5, $6)"
                    " ON CONFLICT (period, account) DO UPDATE SET distance = excluded.distance, coins = excluded.coins,"
                    " submission = excluded.submission, at = excluded.at WHERE excluded.distance > board.distance"
                    " RETURNING submission",
                    {periodOf(b, at), account, o.distance, std::int64_t(o.coins), id, at});
                // Skips just the count below: the loop still has to enter the run on the remaining
                // boards.
                if (up.rows.empty() || kept) continue;
                // Kept for watching while it is among the board's first kKeptRuns: the count stops there.
                const auto ahead =
                    tx.exec("SELECT COUNT(*) FROM (SELECT 1 FROM board WHERE period = $1 AND distance > $2 LIMIT $3) t",
                            {periodOf(b, at), o.distance, std::int64_t(kKeptRuns)});
                // With 999 longer entries the run is kept; with 1000 or more the limited count
                // stops at 1000 and it is not. Equal distances are not counted here, but tidy
                // later applies the full order.
                kept = ahead.rows.at(0).integer(0) < kKeptRuns;
            }
        }
        // Clears the JSON of rejected runs and of ranked ones without a high enough place. The run
        // that this one pushed off a board keeps its JSON until tidy.
        if (!kept) tx.exec("UPDATE submissions SET run = NULL WHERE id = $1", {id});
    });
    return mine;
}

// Without an id, all running jobs of the owner go back and tried has no effect. With an id and
// tried false, the count that claim added is taken off again, so the job does not use up one of
// its tries. Returns how many rows went back.
std::int64_t Store::requeue(const std::string& owner, std::optional<std::int64_t> id, bool tried) {
    if (id)
        return db_
            ->exec(fmt::format("UPDATE submissions SET state = 'queued', owner = NULL, lease_until = NULL{} WHERE"
                               " owner = $1 AND state = 'running' AND id = $2",
                               tried ? "" : ", attempts = attempts - 1"),
                   {owner, *id})
            .affected;
    return db_
        ->exec(
            "UPDATE submissions SET state = 'queued', owner = NULL, lease_until = NULL WHERE owner = $1 AND"
            " state = 'running'",
            {owner})
        .affected;
}

// Does not look at the owner, so it would also take jobs that another live process is working on.
// attempts stays as it is: the interrupted tries count.
std::int64_t Store::requeueAll() {
    return db_->exec("UPDATE submissions SET state = 'queued', owner = NULL, lease_until = NULL WHERE state = 'running'")
        .affected;
}

// Reads the first hundred, then the player's own entry and its rank, then the neighbours on both
// sides. Without an account, or when the account has no entry in this period, it stops after the
// first part and leaves self and around empty.
BoardView Store::board(Board b, std::int64_t now, const std::optional<std::string>& account) {
    BoardView v;
    v.period = periodOf(b, now);
    db_->transact(
        [&](SqlTx& tx) {
            // Starts from an empty view that keeps only the period, so entries cannot pile up if
            // the lambda is run again.
            v = BoardView{v.period, {}, {}, {}};
            const std::string from = "FROM board b JOIN accounts a ON a.id = b.account WHERE b.period = $1";
            const auto top = tx.exec(fmt::format("SELECT {} {} ORDER BY b.distance DESC, b.submission ASC LIMIT 100",
                                                 kBoardColumns, from),
                                     {v.period});
            for (size_t i = 0; i < top.rows.size(); ++i) {
                BoardEntry e = entryOf(top.rows[i]);
                // The submission id settles equal distances, so no two entries share a rank and
                // the position is enough.
                e.rank = std::int64_t(i) + 1;
                v.top.push_back(std::move(e));
            }
            if (!account) return;
            const auto mine = tx.exec(fmt::format("SELECT {} {} AND b.account = $2", kBoardColumns, from),
                                      {v.period, *account});
            if (mine.rows.empty()) return;
            BoardEntry self = entryOf(mine.rows[0]);
            // Ahead of the player: a longer distance, or the same one sent earlier. Each count is a range
            // of the board's rank index.
            const std::vector<SqlValue> at{v.period, self.distance, self.submission};
            const auto ahead = tx.exec(
                "SELECT (SELECT COUNT(*) FROM board WHERE period = $1 AND distance > $2) +"
                " (SELECT COUNT(*) FROM board WHERE period = $1 AND distance = $2 AND submission < $3)",
                at);
            // With three longer distances and one equal distance sent earlier, four are ahead and
            // the rank is 5.
            self.rank = ahead.rows.at(0).integer(0) + 1;

            // Up to ten on each side, nearest first, then the ten nearest in all.
            // PostgreSQL wants every parameter it is given used: `withOrder` says whether $3 is.
            auto fetch = [&](const std::string& where, const std::string& order, bool withOrder) {
                std::vector<BoardEntry> out;
                std::vector<SqlValue> params(at.begin(), at.begin() + (withOrder ? 3 : 2));
                for (const auto& r :
                     tx.exec(fmt::format("SELECT {} {} AND {} ORDER BY {} LIMIT 10", kBoardColumns, from, where, order),
                             params)
                         .rows)
                    out.push_back(entryOf(r));
                return out;
            };
            // Each side comes from two queries, one for equal and one for different distances,
            // with up to ten rows each. Put together and sorted, at most twenty rows are cut to
            // the ten nearest.
            auto merge = [](std::vector<BoardEntry> a, std::vector<BoardEntry> b, bool above) {
                a.insert(a.end(), b.begin(), b.end());
                std::sort(a.begin(), a.end(), [above](const BoardEntry& x, const BoardEntry& y) {
                    // nearest to the player first
                    const bool xFirst = x.distance != y.distance ? x.distance > y.distance : x.submission < y.submission;
                    return above ? !xFirst : xFirst;
                });
                if (a.size() > 10) a.resize(10);
                return a;
            };
            std::vector<BoardEntry> above = merge(fetch("b.distance > $2", "b.distance ASC, b.submission DESC", false),
                                                  fetch("b.distance = $2 AND b.submission < $3", "b.submission DESC", true),
                                                  true);
            std::vector<BoardEntry> below = merge(fetch("b.distance = $2 AND b.submission > $3", "b.submission ASC", true),
                                                  fetch("b.distance < $2", "b.distance DESC, b.submission ASC", false),
                                                  false);
            // Starts with up to five on each side and fills up from the side that has more. With 2
            // above and 10 below it begins at 2 + 5, and the loop raises the lower side to 8 for
            // ten in all.
            size_t nAbove = std::min<size_t>(above.size(), 5), nBelow = std::min<size_t>(below.size(), 5);
            while (nAbove + nBelow < 10 && (nAbove < above.size() || nBelow < below.size())) {
                if (nAbove < above.size()) ++nAbove;
                if (nAbove + nBelow < 10 && nBelow < below.size()) ++nBelow;
            }
            // above has the nearest first, so it is walked backwards to give ascending ranks. For
            // a player at rank 12 with five above, above[4] gets rank 7 and comes first, and
            // above[0] gets 11 and comes last.
            for (size_t i = nAbove; i-- > 0;) {
                above[i].rank = self.rank - std::int64_t(i) - 1;
                v.around.push_back(above[i]);
            }
            for (size_t i = 0; i < nBelow; ++i) {
                below[i].rank = self.rank + std::int64_t(i) + 1;
                v.around.push_back(below[i]);
            }
            // Moved last, because the loops above still read its rank.
            v.self = std::move(self);
        },
        false);
    return v;
}

// An unknown id, a run that is not ranked and one whose JSON was dropped all give nullopt, so the
// caller cannot tell them apart.
std::optional<std::string> Store::rankedRun(std::int64_t id) {
    const auto r = db_->exec("SELECT run FROM submissions WHERE id = $1 AND state = 'ranked' AND run IS NOT NULL", {id},
                             false);
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0].text(0);
}

std::map<std::string, std::int64_t> Store::counts() {
    // The four states start at 0, so they are present even when no row has them.
    std::map<std::string, std::int64_t> out{{"queued", 0}, {"running", 0}, {"ranked", 0}, {"rejected", 0}};
    for (const auto& r :
         db_->exec("SELECT state, reason, COUNT(*) FROM submissions GROUP BY state, reason", {}, false).rows) {
        out[r.text(0)] += r.integer(2);
        // A rejected row counts twice, in the total and under its reason: three rejected for
        // "replay" add 3 to "rejected" and 3 to "rejected.replay".
        if (r.text(0) == "rejected") out["rejected." + (r.null(1) ? std::string("unknown") : r.text(1))] += r.integer(2);
    }
    out["accounts"] = db_->exec("SELECT COUNT(*) FROM accounts", {}, false).rows.at(0).integer(0);
    return out;
}

// Each key has one row, which is reset when the window changes. One statement does the insert, the
// comparison and the count, so simultaneous events are not lost. After 5 events in window 120,
// another in 120 returns 6, and the first in 180 returns 1. The result includes the present event.
std::int64_t Store::countEvent(const std::string& key, std::int64_t bucket) {
    const auto r = db_->exec(
        "INSERT INTO rate_counts (key, bucket, count) VALUES ($1, $2, 1) ON CONFLICT (key) DO UPDATE SET"
        " count = CASE WHEN rate_counts.bucket = excluded.bucket THEN rate_counts.count + 1 ELSE 1 END,"
        " bucket = excluded.bucket RETURNING count",
        {key, bucket});
    return r.rows.at(0).integer(0);
}

void Store::tidy(std::int64_t now) {
    constexpr std::int64_t kDay = 86400;
    db_->transact([&](SqlTx& tx) {
        // Days older than a week and weeks older than eight are history no board shows.
        std::vector<SqlValue> keep;
        std::string keepDays, keepWeeks;
        // Today and the seven days before it, as parameters $1 to $8. The weeks below follow as $9
        // to $17: this one and the eight before.
        for (int d = 0; d < 8; ++d) {
            keep.emplace_back(periodOf(Board::Today, now - d * kDay));
            keepDays += fmt::format("{}${}", keepDays.empty() ? "" : ", ", keep.size());
        }
        for (int w = 0; w < 9; ++w) {
            keep.emplace_back(periodOf(Board::Week, now - w * 7 * kDay));
            keepWeeks += fmt::format("{}${}", keepWeeks.empty() ? "" : ", ", keep.size());
        }
        // The all-time key begins with neither letter, so that board is left alone. This has to
        // come before the runs are collected below, or runs held just by dropped boards would
        // still count as shown.
        tx.exec(fmt::format("DELETE FROM board WHERE (period LIKE 'd%' AND period NOT IN ({})) OR"
                            " (period LIKE 'w%' AND period NOT IN ({}))",
                            keepDays, keepWeeks),
                keep);
        // Runs kept for watching that no board shows among its first kKeptRuns any more.
        std::set<std::int64_t> shown;
        for (const auto& p : tx.exec("SELECT DISTINCT period FROM board").rows)
            for (const auto& r : tx.exec("SELECT submission FROM board WHERE period = $1 ORDER BY distance DESC,"
                                         " submission ASC LIMIT $2",
                                         {p.text(0), std::int64_t(kKeptRuns)})
                                     .rows)
                shown.insert(r.integer(0));
        // Only the JSON goes; the row with its verdict stays, and so does its hold on the seed.
        for (const auto& r : tx.exec("SELECT id FROM submissions WHERE state = 'ranked' AND run IS NOT NULL").rows)
            if (!shown.contains(r.integer(0))) tx.exec("UPDATE submissions SET run = NULL WHERE id = $1", {r.integer(0)});
        // bucket is the end of a window, so these windows are over, and countEvent would start
        // them from 1 anyway.
        tx.exec("DELETE FROM rate_counts WHERE bucket < $1", {now});
    });
}
