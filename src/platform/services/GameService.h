// src/platform/services/GameService.h: the outside game service (sign-in, a leaderboard, achievements),
// served locally. No service is reached: what the game submits is kept in
// <data-dir>/game-service.json, so the player's best runs and unlocked achievements outlive the
// session. Without a data dir (tests, tools) it lives in memory.
//
// A new player is signed in. Scores and unlocks are kept whether or not the player is signed in:
// they are the player's own runs on this device.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameService {
public:
    struct Score {
        std::int64_t value = 0;
        std::string date;  // "YYYY-MM-DD", the local date of the run
    };
    static constexpr std::size_t kKeptScores = 10;  // per leaderboard: only the best are kept

    // The service of a data dir. The file is kept in two copies, each written whole at every change
    // (a write that fails keeps the old file); at open a file that cannot be read is had back from its
    // copy, and kept aside as game-service.json.bad; without a good copy the service starts empty.
    // An empty path: in memory only.
    static std::unique_ptr<GameService> open(const std::string& dataDir);
    // The service the game uses: the one made current, else a process-wide one in memory.
    static GameService& current();
    static void makeCurrent(GameService* service) { current_ = service; }
    // Waits for the last change to reach the file (changes are written on a thread of their own,
    // and the service waits for them when it goes); whether that write landed.
    bool flush();
    ~GameService();

    bool signedIn() const { return signedIn_; }
    void signIn();
    void signOut();

    // A score on a leaderboard; the board keeps its best kKeptScores, the higher first and, between
    // equal scores, the earlier.
    void submitScore(const std::string& board, std::int64_t value, const std::string& date);
    std::vector<Score> topScores(const std::string& board) const;

    // Unlocks an achievement on `date`; false when it was unlocked already (its date stays).
    bool unlockAchievement(const std::string& id, const std::string& date);
    std::optional<std::string> unlockedOn(const std::string& id) const;

private:
    void load();
    void save() const;

    std::string path_;  // empty: in memory
    bool signedIn_ = true;
    std::map<std::string, std::vector<Score>> boards_;
    std::map<std::string, std::string> unlocked_;
    class Writer;
    std::unique_ptr<Writer> writer_;  // none in memory
    static inline GameService* current_ = nullptr;
};
