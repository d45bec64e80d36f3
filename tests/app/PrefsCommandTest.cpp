// lanerun prefs, run as a program on a data directory of its own.
#include "app/AppSupport.h"
#include "meta/ProtectedPrefs.h"
#include "platform/services/DeviceId.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves the declaration of environ to the program. lanerun() copies it to build the child's
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfig = LANERUN_SOURCE_DIR "/config/settings.json";

// code stays -1 when the program could not be started or was ended by a signal, so it cannot be
// taken for one of the exit codes 0, 1 and 2 the tests expect.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, which matters for the device identifier that one test reads and writes back.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// GoogleTest builds a new fixture for every test, so no test sees another's saves. The data
// directory is only named here; a command has to create it.
class PrefsCommandTest : public ::testing::Test {
protected:
    // Some tests call openSavedState in this process and not in a child, so the fixed device
    // identifier is set again before the next test.
    void TearDown() override { DeviceId::setCurrent(DeviceId::fixed); }

    // lanerun prefs --data-dir <data> --config <config> ARGS...
    Outcome prefs(std::vector<std::string> args, const std::string& config = kConfig) {
        // The directory and config come before the caller's words, so args starts with the verb,
        // such as set or list.
        std::vector<std::string> argv = {"prefs", "--data-dir", data, "--config", config};
        argv.insert(argv.end(), args.begin(), args.end());
        return lanerun(argv);
    }

    // lanerun ARGS..., its default data dir under the scratch dir (never the real one).
    Outcome lanerun(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {LANERUN_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        // posix_spawn takes arrays of char* that end in a null. The pointers lead into the strings
        // of argv, so argv must not change or go away before the spawn; the same holds for env and
        // cenv below.
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        // The test's own value goes in and an inherited one is left out in the loop, because with
        // the name listed twice it would be open which one the child reads. 14 is the length of
        // "XDG_DATA_HOME=".
        std::vector<std::string> env = {"XDG_DATA_HOME=" + defaultHome};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 14) != "XDG_DATA_HOME=") env.emplace_back(*e);
        std::vector<char*> cenv;
        for (auto& v : env) cenv.push_back(v.data());
        cenv.push_back(nullptr);
        // Output goes to files and not pipes, so a child that prints a lot cannot block on a full
        // pipe while waitpid waits for it to end.
        const std::string outPath = scratch.path() + "/out", errPath = scratch.path() + "/err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Every call within a test uses the same two files; O_TRUNC empties them so that output of
        // an earlier command is not read as this one's.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome o;
        // posix_spawn returns 0 or an error number; on an error there is no child to wait for.
        if (posix_spawn(&pid, LANERUN_BINARY, &actions, nullptr, cargv.data(), cenv.data()) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        o.out = readFile(outPath);
        o.err = readFile(errPath);
        return o;
    }

    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // paths call scratch.path().
    TempDir scratch;
    std::string data = scratch.path() + "/data";
    std::string defaultHome = scratch.path() + "/xdg";  // the default data dir is <this>/lanerun
};

TEST_F(PrefsCommandTest, SetGetListDeleteClear) {
    // Exit codes in these tests: 0 for done, 1 for a proper request that could not be met, such as
    // a missing key, and 2 for a request that is itself refused.
    EXPECT_EQ(prefs({"set", "Coins", "-250", "--type", "int"}).code, 0);
    EXPECT_EQ(prefs({"set", "HighScore", "123.4567", "--type", "float"}).code, 0);
    EXPECT_EQ(prefs({"set", "LastGiftDateTime", "Tuesday, 22 December 2026", "--type", "text"}).code, 0);
    EXPECT_EQ(prefs({"set", "Coins", "1,000", "--type", "float"}).code, 2);  // an int key

    EXPECT_EQ(prefs({"get", "Coins", "--type", "int"}).out, "-250\n");
    EXPECT_EQ(prefs({"get", "HighScore", "--type", "float"}).out, "123.4567\n");
    EXPECT_EQ(prefs({"get", "LastGiftDateTime", "--type", "text"}).out, "Tuesday, 22 December 2026\n");
    // Unlike get, list prints key, type and value. It also shows that the refused float set left
    // Coins an int of -250.
    const Outcome listed = prefs({"list"});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "Coins int -250\nHighScore float 123.4567\nLastGiftDateTime text Tuesday, 22 December 2026\n");

    EXPECT_EQ(prefs({"delete", "Coins"}).code, 0);
    const Outcome missing = prefs({"get", "Coins", "--type", "int"});
    EXPECT_EQ(missing.code, 1);
    // A missing key is reported on the error stream alone, so a caller that reads the output does
    // not mistake a message or a default for a value.
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("Coins"), std::string::npos) << missing.err;
    EXPECT_EQ(prefs({"delete", "Coins"}).code, 1);

    EXPECT_EQ(prefs({"clear"}).code, 0);
    EXPECT_EQ(prefs({"list"}).out, "");
}

TEST_F(PrefsCommandTest, BadRequestsWriteNothing) {
    ASSERT_EQ(prefs({"set", "Coins", "7", "--type", "int"}).code, 0);
    // 2147483648 is one more than a 32-bit int holds, and 1e39 is beyond the largest float, about
    // 3.4e38. The last three rows fail on the type: float for an int key, a type that does not
    // exist, and text for an int key.
    const std::vector<std::vector<std::string>> bad = {
        {"set", "Coins", "abc", "--type", "int"},        {"set", "Coins", "2147483648", "--type", "int"},
        {"set", "Coins", "12.5", "--type", "int"},       {"set", "HighScore", "1.5.2", "--type", "float"},
        {"set", "HighScore", "1e39", "--type", "float"}, {"set", "Coins", "5", "--type", "float"},
        {"set", "Coins", "5", "--type", "number"},       {"get", "Coins", "--type", "text"},
    };
    for (const auto& args : bad) {
        const Outcome o = prefs(args);
        EXPECT_EQ(o.code, 2) << args[1] << ' ' << args[2];
        EXPECT_NE(o.err, "") << args[1] << ' ' << args[2];
    }
    // A single line with the first value shows that no refused set changed Coins or created
    // HighScore.
    EXPECT_EQ(prefs({"list"}).out, "Coins int 7\n");
}

TEST_F(PrefsCommandTest, TheGameReadsWhatTheToolWritesAndTheOtherWayRound) {
    ASSERT_EQ(prefs({"set", "Coins", "1234", "--type", "int"}).code, 0);
    {
        // The static ProtectedPrefs calls work on the store opened here, so it has to stay in
        // scope although its name is not used again. The tool is a separate process and sees
        // Potatos only through the files, after the block has closed the store.
        auto store = openSavedState(Settings::load(kConfig), data);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 1234);
        ProtectedPrefs::SetInt("Potatos", 3);
    }
    EXPECT_EQ(prefs({"get", "Potatos", "--type", "int"}).out, "3\n");
}

TEST_F(PrefsCommandTest, OptionsAfterTheVerbAndTheTypeOfARegistryKey) {
    const std::vector<std::string> where = {"--data-dir", data, "--config", kConfig};
    // Puts the directory options last, where prefs() puts them before the verb: get Coins becomes
    // prefs get Coins --data-dir and so on. args is taken by value, so the inserts work on a copy.
    auto after = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.insert(args.end(), where.begin(), where.end());
        return lanerun(args);
    };
    EXPECT_EQ(after({"set", "Coins", "5"}).code, 0);  // int, from the registry
    EXPECT_EQ(after({"set", "HighScore", "2.5"}).code, 0);
    EXPECT_EQ(after({"get", "Coins"}).out, "5\n");
    EXPECT_EQ(after({"list"}).out, "Coins int 5\nHighScore float 2.5\n");
    EXPECT_EQ(after({"set", "Coins", "x"}).code, 2);  // not an int, as the registry says
    // A key outside the registry needs its type.
    const Outcome untyped = after({"set", "Custom", "1"});
    EXPECT_EQ(untyped.code, 2);
    EXPECT_NE(untyped.err.find("--type"), std::string::npos) << untyped.err;
    // get needs the type as well: the answer is 2 for the request, not 1 for a key that is not
    // stored.
    EXPECT_EQ(after({"get", "Custom"}).code, 2);
    EXPECT_EQ(after({"set", "Custom", "1", "--type", "int"}).code, 0);
    EXPECT_EQ(after({"get", "Custom", "--type", "int"}).out, "1\n");
    // delete goes by the name alone and takes a key outside the registry without a type.
    EXPECT_EQ(after({"delete", "Custom"}).code, 0);
    EXPECT_EQ(after({"clear"}).code, 0);
    EXPECT_EQ(after({"list"}).out, "");
}

// The game holds its data directory: writers refuse with a message, readers still read.
TEST_F(PrefsCommandTest, ADataDirectoryInUseIsWrittenByNoOneElse) {
    ASSERT_EQ(prefs({"set", "Coins", "1234"}).code, 0);
    {
        // Holds the directory until the block ends. The commands run as other processes, so the
        // refusal has to work between processes.
        auto game = openSavedState(Settings::load(kConfig), data);
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"set", "Coins", "1"}, {"delete", "Coins"}, {"clear"}}) {
            const Outcome o = prefs(args);
            EXPECT_EQ(o.code, 1) << args[0];
            EXPECT_NE(o.err.find("in use"), std::string::npos) << o.err;
        }
        // Still 1234: reading is allowed meanwhile, and none of the three refused writers got
        // through.
        EXPECT_EQ(prefs({"get", "Coins"}).out, "1234\n");
        // A second game refuses before it opens a window.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--data-dir", data, "--config", kConfig},
                                                   {"sim", "--data-dir", data, "--config", kConfig, "--frames", "1"}}) {
            // The first list has no subcommand and so starts the game itself; the second runs a
            // one-frame sim. Both must stop at the held directory.
            const Outcome second = lanerun(args);
            EXPECT_EQ(second.code, 1) << args[0];
            EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
        }
    }
    // The same set that was refused inside the block succeeds once the directory is released.
    EXPECT_EQ(prefs({"set", "Coins", "1"}).code, 0);
}

// The options before a subcommand are the subcommand's when it has them (--data-dir and --config
// for every one), and are refused with exit 2 otherwise; one given on both sides is refused too.
TEST_F(PrefsCommandTest, OptionsBeforeTheSubcommandAreItsOrRefused) {
    // The sim below saves into this second directory, so Coins in data is still 5 for the check at
    // the end.
    const std::string other = scratch.path() + "/other";
    EXPECT_EQ(lanerun({"--data-dir", data, "--config", kConfig, "prefs", "set", "Coins", "5"}).code, 0);
    EXPECT_EQ(prefs({"get", "Coins"}).out, "5\n");
    EXPECT_EQ(lanerun({"--data-dir", data, "prefs", "--config", kConfig, "get", "Coins"}).out, "5\n");
    EXPECT_EQ(lanerun({"--config", kConfig, "prefs", "get", "Coins", "--data-dir", data}).out, "5\n");
    // The sim saves its --potatoes value under Potatos and prefs reads 4 back from the same place,
    // so both took the directory given before their name.
    EXPECT_EQ(lanerun({"--data-dir", other, "--config", kConfig, "sim", "--frames", "1", "--potatoes", "4"}).code, 0);
    EXPECT_EQ(lanerun({"--data-dir", other, "--config", kConfig, "prefs", "get", "Potatos"}).out, "4\n");
    // No data directory is given here, so this is the run that could create the default one; the
    // check on defaultHome shows that it does not.
    const Outcome seeded = lanerun({"--seed", "7", "--config", kConfig, "sim", "--frames", "1"});
    EXPECT_EQ(seeded.code, 0) << seeded.err;
    // The comma ends the number, so a seed such as 70 would not match.
    EXPECT_NE(seeded.out.find("\"seed\":7,"), std::string::npos) << seeded.out;
    EXPECT_FALSE(fs::exists(defaultHome + "/lanerun")) << "the default data dir was written";

    struct Refused {
        std::vector<std::string> args;
        const char* named;  // the option the message names
    };
    // The first four rows give an option that the subcommand does not have; the last two give one
    // on both sides. --seed is in both groups, since sim has it and prefs does not.
    const Refused refused[] = {
        {{"--fullscreen", "prefs", "list"}, "--fullscreen"},
        {{"--seed", "3", "prefs", "set", "Coins", "9"}, "--seed"},
        {{"--size", "400x800", "sim", "--frames", "1"}, "--size"},
        {{"--max-fps", "30", "shot", "--frames", "1", "--out", scratch.path() + "/shot.png"}, "--max-fps"},
        {{"--data-dir", other, "prefs", "--data-dir", data, "set", "Coins", "9"}, "--data-dir"},
        {{"--seed", "3", "sim", "--seed", "4", "--frames", "1"}, "--seed"},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = r.args;
        // A row without a directory gets data, so a wrongly accepted one shows up: --seed 3 prefs
        // set Coins 9 would turn the 5 into 9 and fail the check after the loop.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
            args.insert(args.begin(), {"--data-dir", data});
        }
        const Outcome o = lanerun(args);
        EXPECT_EQ(o.code, 2) << r.named << ": " << o.err;
        EXPECT_NE(o.err.find(r.named), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    EXPECT_EQ(prefs({"get", "Coins"}).out, "5\n");  // nothing written by a refused one
    EXPECT_FALSE(fs::exists(defaultHome + "/lanerun"));
}

// A set exits non-zero whenever its write did not reach the file: here saves whose device identifier
// is gone, which are never written over.
TEST_F(PrefsCommandTest, AWriteThatCannotReachTheFileFails) {
    ASSERT_EQ(prefs({"set", "Coins", "1234"}).code, 0);
    // The identifier is kept to be put back later. Both it and its copy are removed, so that
    // neither is there for the next command.
    const std::string id = readFile(data + "/device-id");
    fs::remove(data + "/device-id");
    fs::remove(data + "/device-id.copy");
    const Outcome o = prefs({"set", "Coins", "99"});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("cannot be written"), std::string::npos) << o.err;
    // With the identifier back the old saves can be read again, and 1234 shows that the failed set
    // left them alone. The unnamed stream closes at the end of this statement, so the file is
    // complete before the next command starts.
    std::ofstream(data + "/device-id") << id;
    EXPECT_EQ(prefs({"get", "Coins"}).out, "1234\n");
}

TEST_F(PrefsCommandTest, ABadStoreSettingStopsBeforeAnythingIsOpened) {
    // Starts from the working config and changes one setting, so that nothing else in the file can
    // be the cause of the refusal.
    auto settings = nlohmann::json::parse(readFile(kConfig));
    settings["prefs"]["des_key_hex"] = "01fe01fe01fe01fe";  // semi-weak
    const std::string config = scratch.path() + "/weak.json";
    std::ofstream(config) << settings.dump();
    const Outcome o = prefs({"list"}, config);
    EXPECT_NE(o.code, 0);
    EXPECT_NE(o.err.find("prefs.des_key_hex"), std::string::npos) << o.err;
    // The message has to name the setting without printing its value; looking for the first half
    // of the key also finds a shortened print of it.
    EXPECT_EQ(o.err.find("01fe01fe"), std::string::npos) << "the message shows the key: " << o.err;
    // This is the only command the test runs, so a data directory could have come only from the
    // refused one.
    EXPECT_FALSE(fs::exists(data));
}

}  // namespace
