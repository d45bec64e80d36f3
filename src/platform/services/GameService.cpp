/*
 * Holds the sign-in state, leaderboards and achievements in memory and mirrors them to a JSON
 * file. Every accepted change turns the whole state into text and hands it to a Writer, which
 * outside the web build puts it on disk from its own thread. At open the file is read back before
 * the Writer exists, so loading and writing do not overlap. Without a data directory there is no
 * Writer and saving does nothing. The maps belong to the calling thread; the two threads share
 * just the pending text and a few flags under the Writer's mutex.
 */
#include "platform/services/GameService.h"

#include "platform/core/FileSync.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

// Writes the file's texts on a thread of its own, so that no frame waits for the disk syncs that
// make each write whole (four of them, some 15-20 ms on a virtual disk); the latest text wins. The
// web page's files live in memory until it copies them, so there it writes at once.
class GameService::Writer {
public:
    // The thread starts in the body, when the mutex, conditions and flags it uses are already
    // initialised.
    explicit Writer(std::string path) : path_(std::move(path)) {
#ifndef __EMSCRIPTEN__
        thread_ = std::thread([this] { loop(); });
#endif
    }
    ~Writer() {
        // Lets the pending text reach the disk before the thread is told to stop.
        flush();
#ifndef __EMSCRIPTEN__
        {
            // Setting the flag under the mutex keeps the thread from missing it between testing
            // its condition and going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
#endif
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(std::string text) {
#ifdef __EMSCRIPTEN__
        writeNow(text);
#else
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Replaces a text still waiting. If three changes arrive during one disk write, just
            // the last of them is written next.
            next_ = std::move(text);
        }
        wake_.notify_all();
#endif
    }

    bool flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty next_ is not enough: the loop takes the text out before writing it, and busy_
        // covers that time. In the web build neither is ever set, so this returns at once.
        done_.wait(lock, [this] { return !next_ && !busy_; });
        return landed_;
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return next_ || stop_; });
            // Reached with no text only when stopping; a text still pending is written first.
            if (!next_) return;
            std::string text = std::move(*next_);
            next_.reset();
            busy_ = true;
            // The disk write runs unlocked, so write() can leave a newer text without waiting for
            // it.
            lock.unlock();
            const bool landed = writeNow(text);
            lock.lock();
            landed_ = landed;
            busy_ = false;
            done_.notify_all();
        }
    }

    // Written whole, or not at all: a failed write (a full disk) keeps the file as it was, and the
    // next change writes everything again.
    bool writeNow(const std::string& text) {
        std::string error;
        const bool landed = KeptFile(path_).write(text, &error);
        if (landed) {
            // A success arms the message again, so each run of failures is reported once and not
            // at every change.
            failureSaid_ = false;
        } else if (!failureSaid_) {
            failureSaid_ = true;
            std::fprintf(stderr,
                         "lanerun: the game service's file cannot be written (%s); it is tried again at the next change\n",
                         error.c_str());
        }
#ifdef __EMSCRIPTEN__
        // There is no loop here to record the result for flush().
        landed_ = landed;
#endif
        return landed;
    }

    const std::string path_;
    std::mutex mutex_;
    // wake_ rouses the writing thread; done_ rouses those waiting in flush().
    std::condition_variable wake_, done_;
    std::optional<std::string> next_;
    bool busy_ = false;
    bool stop_ = false;
    // True before any write, so flush() reports success when nothing has changed.
    bool landed_ = true;
    bool failureSaid_ = false;  // only the writing thread touches it
    std::thread thread_;
};

std::unique_ptr<GameService> GameService::open(const std::string& dataDir) {
    auto service = std::unique_ptr<GameService>(new GameService);
    if (!dataDir.empty()) {
        service->path_ = (fs::path(dataDir) / "game-service.json").string();
        service->load();
        service->writer_ = std::make_unique<Writer>(service->path_);
    }
    return service;
}

// Falls back to the in-memory instance, whose scores and unlocks last as long as the process.
GameService& GameService::current() {
    static GameService memory;
    return current_ ? *current_ : memory;
}

GameService::~GameService() {
    // Keeps current() from returning a destroyed service. The Writer goes after this body, and its
    // destructor waits for the last write.
    if (current_ == this) current_ = nullptr;
}

bool GameService::flush() { return !writer_ || writer_->flush(); }

void GameService::signIn() {
    signedIn_ = true;
    save();
}

void GameService::signOut() {
    signedIn_ = false;
    save();
}

void GameService::submitScore(const std::string& board, std::int64_t value, const std::string& date) {
    std::vector<Score>& scores = boards_[board];
    // After every equal or higher one: the earlier of two equal runs stays ahead.
    auto at = std::find_if(scores.begin(), scores.end(), [value](const Score& s) { return s.value < value; });
    scores.insert(at, Score{value, date});
    // Trimming after the insertion means that a score below a full board is added last and dropped
    // again at once.
    if (scores.size() > kKeptScores) scores.resize(kKeptScores);
    save();
}

std::vector<GameService::Score> GameService::topScores(const std::string& board) const {
    auto it = boards_.find(board);
    return it == boards_.end() ? std::vector<Score>{} : it->second;
}

bool GameService::unlockAchievement(const std::string& id, const std::string& date) {
    // emplace() leaves an existing entry alone, so the first date stays and no write is made.
    if (!unlocked_.emplace(id, date).second) return false;
    save();
    return true;
}

std::optional<std::string> GameService::unlockedOn(const std::string& id) const {
    auto it = unlocked_.find(id);
    if (it == unlocked_.end()) return std::nullopt;
    return it->second;
}

// ---- the file ----

namespace {

// Filled completely before load() takes it over, so a text that fails halfway changes nothing in
// the service.
struct Parsed {
    bool signedIn = true;
    std::map<std::string, std::vector<GameService::Score>> boards;
    std::map<std::string, std::string> unlocked;
};

std::optional<Parsed> parse(const std::string& text) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        Parsed p;
        // A missing flag counts as signed in, while a missing "leaderboards" or "achievements"
        // throws and rejects the whole text.
        p.signedIn = j.value("signed_in", true);
        for (const auto& [board, list] : j.at("leaderboards").items()) {
            std::vector<GameService::Score>& scores = p.boards[board];
            for (const auto& s : list)
                scores.push_back({s.at("score").get<std::int64_t>(), s.at("date").get<std::string>()});
            // Restores the order submitScore() relies on, whatever order the file has; equal
            // scores keep their order from the file.
            std::stable_sort(scores.begin(), scores.end(),
                             [](const GameService::Score& a, const GameService::Score& b) { return a.value > b.value; });
            if (scores.size() > GameService::kKeptScores) scores.resize(GameService::kKeptScores);
        }
        for (const auto& [id, date] : j.at("achievements").items()) p.unlocked[id] = date.get<std::string>();
        return p;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void GameService::load() {
    // The file, else its copy; one that cannot be read is kept aside and the service starts afresh.
    KeptFile file(path_);
    std::string said;
    // parse() is first the test of whether a text is usable, then runs again below on the text
    // that came back.
    const auto text = file.read([](const std::string& t) { return parse(t).has_value(); }, &said);
    if (!said.empty()) std::fprintf(stderr, "lanerun: %s\n", said.c_str());
    if (!text) return;
    Parsed p = *parse(*text);
    signedIn_ = p.signedIn;
    boards_ = std::move(p.boards);
    unlocked_ = std::move(p.unlocked);
}

void GameService::save() const {
    if (!writer_) return;
    // The ordered type writes keys as they are inserted, so "signed_in" comes first; the plain one
    // would sort them by name.
    nlohmann::ordered_json j;
    j["signed_in"] = signedIn_;
    // Set even when there are no boards, because parse() requires the key.
    j["leaderboards"] = nlohmann::ordered_json::object();
    for (const auto& [board, scores] : boards_) {
        // The reference points into storage that may move when another board is added, so each
        // list is filled before the next.
        auto& list = j["leaderboards"][board] = nlohmann::ordered_json::array();
        for (const Score& s : scores) list.push_back({{"score", s.value}, {"date", s.date}});
    }
    j["achievements"] = nlohmann::ordered_json::object();
    for (const auto& [id, date] : unlocked_) j["achievements"][id] = date;
    writer_->write(j.dump(2) + "\n");
}
