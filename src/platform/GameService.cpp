/*
 * Keeps the player's sign-in state, leaderboards and achievements in memory and mirrors them to
 * one JSON file. Opening with a data dir reads that file once; from then on memory is the
 * authority, and a change rewrites the file whole through save(). With an empty path nothing is
 * read or written, so the same calls work purely in memory.
 */
#include "platform/GameService.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

std::unique_ptr<GameService> GameService::open(const std::string& dataDir) {
    auto service = std::unique_ptr<GameService>(new GameService);
    if (!dataDir.empty()) {
        service->path_ = (fs::path(dataDir) / "game-service.json").string();
        service->load();
    }
    return service;
}

GameService& GameService::current() {
    // Built on first use and kept until the process ends. What is submitted to it is not carried
    // over to a service made current later.
    static GameService memory;
    return current_ ? *current_ : memory;
}

GameService::~GameService() {
    // Destroying a service that is not current leaves the pointer alone; destroying the current
    // one sends current() back to the in-memory service.
    if (current_ == this) current_ = nullptr;
}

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
    // With 50, 40, 30 on the board, a new 40 goes in before the 30, behind the older 40. On a full
    // board a score no better than the last lands eleventh and is dropped by the resize.
    scores.insert(at, Score{value, date});
    if (scores.size() > kKeptScores) scores.resize(kKeptScores);
    save();
}

std::vector<GameService::Score> GameService::topScores(const std::string& board) const {
    auto it = boards_.find(board);
    return it == boards_.end() ? std::vector<Score>{} : it->second;
}

bool GameService::unlockAchievement(const std::string& id, const std::string& date) {
    // emplace leaves an existing entry untouched, so a repeated unlock keeps its first date and
    // writes nothing.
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

void GameService::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    try {
        std::ifstream in(path_);
        const nlohmann::json j = nlohmann::json::parse(in);
        signedIn_ = j.value("signed_in", true);
        // at() throws on a missing key, so a file without this section counts as unreadable, while
        // a missing sign-in flag just reads as true.
        for (const auto& [board, list] : j.at("leaderboards").items()) {
            std::vector<Score>& scores = boards_[board];
            for (const auto& s : list)
                scores.push_back({s.at("score").get<std::int64_t>(), s.at("date").get<std::string>()});
            // submitScore relies on descending order to find its place; the stable sort keeps
            // equal scores in file order, the earlier first.
            std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
            if (scores.size() > kKeptScores) scores.resize(kKeptScores);
        }
        for (const auto& [id, date] : j.at("achievements").items()) unlocked_[id] = date.get<std::string>();
    } catch (const std::exception& e) {
        // Keep what was there for a look, and start afresh.
        signedIn_ = true;
        // The exception may come halfway through, so boards already filled are dropped too.
        boards_.clear();
        unlocked_.clear();
        fs::rename(path_, path_ + ".bad", ec);
        std::fprintf(stderr, "lanerun: %s could not be read (%s); kept as %s.bad\n", path_.c_str(), e.what(), path_.c_str());
    }
}

void GameService::save() const {
    if (path_.empty()) return;
    nlohmann::ordered_json j;
    j["signed_in"] = signedIn_;
    j["leaderboards"] = nlohmann::ordered_json::object();
    for (const auto& [board, scores] : boards_) {
        auto& list = j["leaderboards"][board] = nlohmann::ordered_json::array();
        for (const Score& s : scores) list.push_back({{"score", s.value}, {"date", s.date}});
    }
    j["achievements"] = nlohmann::ordered_json::object();
    for (const auto& [id, date] : unlocked_) j["achievements"][id] = date;
    // Written whole beside the file, then moved over it: the file is never left half written.
    const std::string temp = path_ + ".tmp-" + std::to_string(::getpid());
    {
        // The process id in the name keeps two running processes from writing into the same
        // temporary file.
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(2) << '\n';
        if (!out.good()) {
            std::error_code ec;
            fs::remove(temp, ec);
            return;
        }
    }
    // The stream was closed at the end of the block, before the rename. If the rename fails, the
    // previous file stays and the change lives on in memory until a later save.
    std::error_code ec;
    fs::rename(temp, path_, ec);
    if (ec) fs::remove(temp, ec);
}
