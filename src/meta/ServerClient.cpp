/*
 * Exchanges runs, verdicts and leaderboards with a server, one HTTP request at a time. submit,
 * refreshBoard and fetchRun just record what is wanted; poll has to be called again and again, and
 * it takes in a finished answer through finish and then lets startNext choose the next request.
 * Unsent runs wait in an outbox and sent ones in a short list, both kept on disk when a data
 * directory is set, while the account lives in ProtectedPrefs. Failures in sending runs or reading
 * verdicts lengthen a shared wait; boards and downloads pass it by.
 */
#include "meta/ServerClient.h"

#include "meta/ProtectedPrefs.h"
#include "platform/core/FileSync.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeptSent = 20;             // the runs of server-runs.json
constexpr double kStatusEvery = 3;                // seconds between looks at a run still being verified
constexpr double kMaxRetryWait = 300;             // the longest wait after failures
constexpr std::size_t kMaxRunAnswer = 16u << 20;  // a downloaded run (its script is at most 12 MiB)
constexpr std::size_t kMaxOutbox = 50;            // runs kept unsent; the oldest go first past that

// Writes a file whole: a temporary beside it, synced, renamed over it, the directory synced.
bool writeWhole(const fs::path& path, const std::string& text) {
    // The temporary lies in the same directory, hence on the same file system, so the rename
    // replaces the old file in one step and a reader sees either the old text or the new one.
    const fs::path tmp = path.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error or a zero ends it, and the length test below then reports failure.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    // The comma expression renames just when the data is synced, then tests ec. On either failure
    // the temporary goes and the old file stays as it was.
    if (!ok || (fs::rename(tmp, path, ec), ec)) {
        fs::remove(tmp, ec);
        return false;
    }
    // The rename is an entry in the directory, so the directory too must be synced for it to
    // outlast a power loss.
    syncDirectory(path.parent_path().string());
    return true;
}

// Nothing means the file could not be opened; an empty file gives an empty string, which the
// callers' JSON parsing then turns down.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Accepts upper and lower case. The account goes into request paths as it is, so this test also
// keeps out characters that would need escaping there. The cast is needed because isxdigit is
// undefined for negative char values.
bool isHex32(const std::string& s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The "error" of a refusal's body, or the request's own error.
std::string why(const HttpRequest& r) {
    // With exceptions switched off, a body that is not JSON yields a discarded value, which is no
    // object, so the request's own error is used.
    const nlohmann::json j = nlohmann::json::parse(r.text(), nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
    return r.error();
}

// Takes each field on its own and only with the right type. A rank sent as the text "3" leaves
// rank at its default while the other fields are still read.
ServerClient::Entry entryFrom(const nlohmann::json& e) {
    ServerClient::Entry out;
    if (!e.is_object()) return out;
    if (auto r = e.find("rank"); r != e.end() && r->is_number_integer()) out.rank = r->get<std::int64_t>();
    if (auto a = e.find("account"); a != e.end() && a->is_string()) out.account = a->get<std::string>();
    if (auto n = e.find("name"); n != e.end() && n->is_string()) out.name = n->get<std::string>();
    if (auto d = e.find("distance"); d != e.end() && d->is_number()) out.distance = d->get<double>();
    if (auto s = e.find("submission"); s != e.end() && s->is_number_integer()) out.submission = s->get<std::int64_t>();
    return out;
}

}  // namespace

// The request in flight and what is needed to file its answer. job_ holds one of these at most; an
// empty job_ means the line is free.
struct ServerClient::Job {
    enum class Kind { Account, Submit, Status, Board, Run } kind;
    std::shared_ptr<HttpRequest> request;
    int period = 0;           // Board
    std::int64_t target = 0;  // Status: the submission; Run: the run
};

// These words go into the board path. Any value without a case of its own falls out of the switch
// and counts as "all".
const char* ServerClient::periodName(Period p) {
    switch (p) {
    case Period::Week: return "week";
    case Period::Today: return "today";
    case Period::All: break;
    }
    return "all";
}

// The store current at this moment is remembered, and the account stays tied to it even if another
// is made current later. Trailing slashes are cut because the request paths begin with one. The
// outbox is read before any submit can run, so that new file names continue the old numbering.
ServerClient::ServerClient(Config config) : config_(std::move(config)), store_(&SettingsStore::current()) {
    while (!config_.url.empty() && config_.url.back() == '/') config_.url.pop_back();
    retryWait_ = config_.retrySeconds;
    loadAccount();
    loadOutbox();
    loadSent();
}

ServerClient::~ServerClient() {
    // Another client may have become the current one since, and its registration must stay.
    if (current_ == this) current_ = nullptr;
}

double ServerClient::now() const {
    // The steady clock does not jump when the system time is set. Its values mean something only
    // against each other, so they are kept in memory and not saved.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- what is kept ----

void ServerClient::loadAccount() {
    SettingsStore* was = &SettingsStore::current();
    // ProtectedPrefs works on whichever store is current, so the client's own is put in its place
    // for these calls and the former one restored afterwards. The same exchange surrounds the
    // writes and deletions below.
    SettingsStore::makeCurrent(store_);
    account_ = ProtectedPrefs::GetString(kAccountKey);
    token_ = ProtectedPrefs::GetString(kTokenKey);
    SettingsStore::makeCurrent(was);
    // A value that cannot be an account (damaged, or from elsewhere) counts as none.
    if (!isHex32(account_) || token_.empty() || token_.size() > 256) account_.clear(), token_.clear();
}

void ServerClient::saveAccount() {
    SettingsStore* was = &SettingsStore::current();
    SettingsStore::makeCurrent(store_);
    ProtectedPrefs::SetString(kAccountKey, account_);
    ProtectedPrefs::SetString(kTokenKey, token_);
    SettingsStore::makeCurrent(was);
}

void ServerClient::forgetAccount() {
    // An empty account_ is what makes startNext ask for a new account before it sends the next
    // run.
    account_.clear();
    token_.clear();
    SettingsStore* was = &SettingsStore::current();
    SettingsStore::makeCurrent(store_);
    ProtectedPrefs::DeleteKey(kAccountKey);
    ProtectedPrefs::DeleteKey(kTokenKey);
    SettingsStore::makeCurrent(was);
}

void ServerClient::loadOutbox() {
    if (config_.dataDir.empty()) return;
    const fs::path dir = fs::path(config_.dataDir) / "outbox";
    // With an error code, a directory that does not exist yet counts as an empty one instead of
    // throwing.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
        else if (e.path().extension() == ".tmp") fs::remove(e.path(), ec);  // a write cut short
    // Names are padded to twelve digits, so the order of text is the order of age: 000000000009
    // comes before 000000000010.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        auto text = readWhole(f);
        const nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!j.is_object() || !j.contains("claim")) {
            // Unreadable: it could never be sent; keep it aside rather than lose it silently.
            fs::rename(f, f.string() + ".bad", ec);
            continue;
        }
        double distance = 0;
        if (const auto& c = j["claim"]; c.is_object() && c.contains("distance") && c["distance"].is_number())
            distance = c["distance"].get<double>();
        // The text can be moved out here because j holds its own copies of the values.
        outbox_.push_back({f.string(), std::move(*text), distance});
        // New files are named after the last one, so that the order holds across restarts.
        const std::string stem = f.stem().string();
        // A stem of 000000000042 gives 42, so the next run is saved as 43. A stem without leading
        // digits gives 0 and changes nothing.
        fileCounter_ = std::max(fileCounter_, std::atoll(stem.c_str()));
    }
}

void ServerClient::loadSent() {
    if (config_.dataDir.empty()) return;
    auto text = readWhole(fs::path(config_.dataDir) / "server-runs.json");
    if (!text) return;
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_array()) return;
    for (const auto& e : j) {
        if (!e.is_object()) continue;
        Sent s;
        // An absent field takes the default given here. Submission 0 stands for a run without a
        // number on the server, and startNext passes over it.
        s.submission = e.value("submission", std::int64_t(0));
        s.distance = e.value("distance", 0.0);
        s.state = e.value("state", std::string());
        s.reason = e.value("reason", std::string());
        sent_.push_back(s);
    }
}

void ServerClient::saveSent() {
    // Drops from the front, where the oldest are: with 23 entries the first 3 go. The erase can
    // shift or invalidate iterators into sent_, so callers must be done with theirs.
    if (sent_.size() > kKeptSent) sent_.erase(sent_.begin(), sent_.end() - kKeptSent);
    if (config_.dataDir.empty()) return;
    nlohmann::json j = nlohmann::json::array();
    for (const Sent& s : sent_)
        j.push_back({{"submission", s.submission}, {"distance", s.distance}, {"state", s.state}, {"reason", s.reason}});
    // The callback is told after a successful write, not after a failed one.
    if (writeWhole(fs::path(config_.dataDir) / "server-runs.json", j.dump()) && onFilesChanged) onFilesChanged();
}

void ServerClient::submit(const std::string& runJson, double distance) {
    // An empty file name marks a run that exists in memory alone; dropFirstQueued then has no file
    // to remove.
    QueuedRun q{"", runJson, distance};
    if (!config_.dataDir.empty()) {
        const fs::path dir = fs::path(config_.dataDir) / "outbox";
        std::error_code ec;
        fs::create_directories(dir, ec);
        // Leaves access to the directory to its owner, as writeWhole does for the files in it.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        const fs::path file = dir / fmt::format("{:012}.json", ++fileCounter_);
        if (writeWhole(file, runJson)) {
            q.file = file.string();
            if (onFilesChanged) onFilesChanged();
        } else {
            Log::debug("server: the run could not be saved to the outbox; it is kept until the game closes");
        }
    }
    // Queued even if saving failed, so the run can still be sent in this session. The limit is
    // applied after the push: a 51st run pushes out the first.
    outbox_.push_back(std::move(q));
    while (outbox_.size() > kMaxOutbox) dropFirstQueued();
}

void ServerClient::dropFirstQueued() {
    if (outbox_.empty()) return;
    if (!outbox_.front().file.empty()) {
        std::error_code ec;
        fs::remove(outbox_.front().file, ec);
        // Makes the removal last through a power loss; otherwise the file could come back and its
        // run be sent again at the next start.
        syncDirectory(fs::path(outbox_.front().file).parent_path().string());
        if (onFilesChanged) onFilesChanged();
    }
    // Popped last, because the steps above still read the file name from this entry.
    outbox_.pop_front();
}

std::optional<ServerClient::Sent> ServerClient::lastRefused() const {
    // Walks from the newest back. "refused" is written by finish when the server turns a
    // submission down, while "rejected" can come from a later status answer. The result is a copy,
    // so it stays good when sent_ changes.
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
        if (it->state == "rejected" || it->state == "refused") return *it;
    return std::nullopt;
}

// ---- asking ----

void ServerClient::refreshBoard(Period p) { boardWanted_[static_cast<int>(p)] = true; }

void ServerClient::fetchRun(std::int64_t submission) {
    // A single number is remembered, so a second call before the answer replaces the first. The
    // old error is cleared so that it is not taken for this request's.
    wantRun_ = submission;
    fetchError_.clear();
}

std::optional<ServerClient::Watch> ServerClient::takeWatch() {
    auto w = std::move(watch_);
    // Moving from an optional leaves it engaged with a moved-from value, so it has to be reset for
    // the next call to return nothing.
    watch_.reset();
    return w;
}

std::shared_ptr<HttpRequest> ServerClient::request(const std::string& method, const std::string& path,
                                                   const std::string& body, bool authorised, std::size_t maxAnswer) {
    HttpRequest::Spec spec;
    spec.method = method;
    spec.url = config_.url + path;
    spec.body = body;
    spec.timeoutSeconds = config_.timeoutSeconds;
    spec.maxAnswer = maxAnswer;
    if (method != "GET") spec.headers.emplace_back("Content-Type", "application/json");
    // The token is sent only when the caller asks for it; boards, downloads and the creation of an
    // account go without.
    if (authorised) spec.headers.emplace_back("Authorization", "Bearer " + token_);
    return HttpRequest::start(spec);
}

void ServerClient::poll() {
    if (job_) {
        if (!job_->request->isDone()) return;
        // Taken out of job_ first, so the line is already free when startNext runs. The answer and
        // the next request can then fall in the same call.
        std::unique_ptr<Job> done = std::move(job_);
        finish(*done);
    }
    startNext();
}

void ServerClient::startNext() {
    auto start = [this](Job::Kind kind, std::shared_ptr<HttpRequest> r, int period = 0, std::int64_t target = 0) {
        job_ = std::make_unique<Job>(Job{kind, std::move(r), period, target});
    };
    // What the player waits for first: a run to watch, then the boards.
    if (wantRun_ != 0) {
        // wantRun_ stays set until the answer is in, since finish compares it with the job's
        // target.
        const std::int64_t id = wantRun_;
        start(Job::Kind::Run, request("GET", fmt::format("/api/runs/{}", id), "", false, kMaxRunAnswer), 0, id);
        return;
    }
    for (int p = 0; p < kPeriods; ++p) {
        if (!boardWanted_[p]) continue;
        // Cleared on sending, not on the answer, so a refresh asked for in between leads to one
        // more request.
        boardWanted_[p] = false;
        boards_[p].loading = true;
        std::string path = fmt::format("/api/boards/{}", periodName(static_cast<Period>(p)));
        if (!account_.empty()) path += "?account=" + account_;
        start(Job::Kind::Board, request("GET", path, "", false), p);
        return;
    }
    // The runs waiting to be sent and the verdicts waiting to be read, unless the last try failed.
    if (now() < retryAt_) return;
    if (!outbox_.empty()) {
        // Without an account the run stays in the outbox and an account is asked for first; once
        // that succeeds, a later pass comes back here and sends the run.
        if (account_.empty()) start(Job::Kind::Account, request("POST", "/api/accounts", "{}", false));
        else start(Job::Kind::Submit, request("POST", "/api/accounts/" + account_ + "/runs", outbox_.front().json, true));
        return;
    }
    if (account_.empty() || now() < nextStatusAt_) return;
    // Reached with an empty outbox. The first entry still undecided is asked about, and those
    // behind it wait until it has a verdict.
    for (const Sent& s : sent_) {
        if (s.submission == 0 || (s.state != "queued" && s.state != "running")) continue;
        // Set before the answer is known, which keeps looks at least three seconds apart however
        // fast the server replies.
        nextStatusAt_ = now() + kStatusEvery;
        start(Job::Kind::Status, request("GET", fmt::format("/api/accounts/{}/runs/{}", account_, s.submission), "", true),
              0, s.submission);
        return;
    }
}

void ServerClient::failed(const std::string& what) {
    Log::debug(fmt::format("server: {}; trying again in {:.0f} s", what, retryWait_));
    retryAt_ = now() + retryWait_;
    // The wait doubles up to the limit: starting from 10 seconds it runs 10, 20, 40, 80, 160, 300
    // and stays at 300. A new account or an accepted run sets it back to the configured value.
    retryWait_ = std::min(retryWait_ * 2, kMaxRetryWait);
}

void ServerClient::finish(Job& job) {
    const HttpRequest& r = *job.request;
    const int status = r.status();
    // A body that is not JSON gives a discarded value and throws nothing; the is_object tests
    // below then treat it as a bad answer.
    const nlohmann::json answer = nlohmann::json::parse(r.text(), nullptr, false);
    // No answer, an overloaded or failing server, a rate limit: the same request again later.
    const bool transient = status == 0 || status == 429 || status >= 500;
    switch (job.kind) {
    case Job::Kind::Account: {
        // Account and token are taken together or not at all, as loadAccount also demands.
        if (status == 201 && answer.is_object() && answer.contains("account") && answer["account"].is_string() &&
            answer.contains("token") && answer["token"].is_string() && isHex32(answer["account"].get<std::string>())) {
            account_ = answer["account"].get<std::string>();
            token_ = answer["token"].get<std::string>();
            saveAccount();
            retryWait_ = config_.retrySeconds;
        } else {
            failed("no account: " + why(r));
        }
        break;
    }
    case Job::Kind::Submit: {
        if (outbox_.empty()) break;
        if (status == 202 && answer.is_object() && answer.contains("submission") &&
            answer["submission"].is_number_integer()) {
            // Recorded and saved before the run leaves the outbox. Should the game stop in
            // between, the run is sent again and the 409 branch clears it.
            sent_.push_back({answer["submission"].get<std::int64_t>(), outbox_.front().distance, "queued", ""});
            saveSent();
            dropFirstQueued();
            retryWait_ = config_.retrySeconds;
            // The first look at the verdict comes after one second, sooner than the usual spacing.
            nextStatusAt_ = now() + 1;
        } else if (status == 409) {
            // The server has this run already (an answer lost on the way): it is not sent again.
            dropFirstQueued();
        } else if (status == 401 || status == 403 || status == 404) {
            // The server does not know this account (its database is new): a new one, then the run again.
            forgetAccount();
            // The run stays queued, and the wait set here also holds back the request for a new
            // account.
            failed("the account was not known: " + why(r));
        } else if (transient) {
            failed("the run was not sent: " + why(r));
        } else {
            // Refused for good (a bad run, too long, a build the server does not verify).
            sent_.push_back({0, outbox_.front().distance, "refused", why(r)});
            saveSent();
            dropFirstQueued();
        }
        break;
    }
    case Job::Kind::Status: {
        auto it = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.submission == job.target; });
        // The entry may have been trimmed from the list while the request was under way.
        if (it == sent_.end()) break;
        if (status == 200 && answer.is_object() && answer.contains("state") && answer["state"].is_string()) {
            const std::string state = answer["state"].get<std::string>();
            const std::string reason = answer.contains("reason") && answer["reason"].is_string()
                                           ? answer["reason"].get<std::string>()
                                           : "";
            // An unchanged answer, the common case while a run is being verified, does not rewrite
            // the file.
            if (state != it->state || reason != it->reason) {
                it->state = state;
                it->reason = reason;
                saveSent();
            }
        } else if (status == 404 || status == 401 || status == 403) {
            it->state = "unknown";  // the server no longer knows it: stop asking
            saveSent();
        } else {
            failed("no verdict: " + why(r));
        }
        break;
    }
    case Job::Kind::Board: {
        Board& b = boards_[job.period];
        b.loading = false;
        if (status == 200 && answer.is_object() && answer.contains("top") && answer["top"].is_array()) {
            b.loaded = true;
            b.error.clear();
            // The old rows go only once a usable answer is here; after a failure they stay in
            // place beside the error text.
            b.top.clear();
            b.around.clear();
            b.player.reset();
            for (const auto& e : answer["top"]) b.top.push_back(entryFrom(e));
            if (answer.contains("player") && answer["player"].is_object()) b.player = entryFrom(answer["player"]);
            if (answer.contains("around") && answer["around"].is_array())
                for (const auto& e : answer["around"]) b.around.push_back(entryFrom(e));
        } else {
            // Does not call failed, so a board that cannot be loaded does not hold back the
            // outbox. It is asked for again by the next refreshBoard.
            b.error = status == 0 ? "offline" : why(r);
        }
        break;
    }
    case Job::Kind::Run: {
        if (wantRun_ != job.target) break;  // another was asked for meanwhile: that one comes next
        // Cleared whether or not the download worked, so a failed one is not repeated on its own;
        // fetchError_ tells the caller instead.
        wantRun_ = 0;
        // An answer marked as cut is turned down even if the rest of the test would hold, so no
        // partial run is handed out.
        if (status == 200 && !r.cut() && answer.is_object() && answer.contains("run") && answer["run"].is_object()) {
            Watch w;
            w.runJson = answer["run"].dump();
            if (answer.contains("name") && answer["name"].is_string()) w.name = answer["name"].get<std::string>();
            if (answer.contains("distance") && answer["distance"].is_number()) w.distance = answer["distance"].get<double>();
            watch_ = std::move(w);
        } else {
            fetchError_ = status == 0 ? "offline" : why(r);
        }
        break;
    }
    }
}
