/*
 * Runs the whole command line in this process and checks its exit status and the text left in out
 * and err. Runs within a test share state through the store file passed with --store, while run()
 * empties both streams first, so output has to be read before the next run. The statuses expected
 * here are 0 for success, 1 for an absent entry or a failed race, 2 for refused arguments or data,
 * and 3 for a race stopped by its time limit. Tests about refused data point DUNESTRIKE_DATA at a
 * folder of their own for the length of one run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CommandLine.h"
#include "app/Commands.h"
#include "platform/prefs/PrefStore.h"

namespace app {
namespace {

using testing::HasSubstr;

// Gives a test its own folder and store path, removed before and after it. Inheriting from
// CommandLine lets test bodies call run() and read out and err directly.
struct CommandFixture : testing::Test, test::CommandLine {
    CommandFixture() {
        // Without a subcommand the game opens its window when a display exists: these tests
        // are about the command line, never a window.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // The process id separates test programs running at the same time, and the test name
        // separates tests within one program, as in dunestrike-cmd-4242-HelpAndVersionSucceed.
        dir = std::filesystem::temp_directory_path() /
              ("dunestrike-cmd-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died earlier may have left a folder of this name,
        // and its stored entries would show up in the lists checked below. Removing an absent
        // folder is not an error.
        std::filesystem::remove_all(dir);
        // Only the path is made here. The first command that writes has to create the folder and
        // the file, and a test that puts files of its own in dir must create it first.
        store = (dir / "prefs.sqlite").string();
    }
    ~CommandFixture() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string store;
};

TEST_F(CommandFixture, PrefsRoundTripWithOptionsOnEitherSide) {
    // The store option is accepted before the subcommand, at the very end, and between prefs and
    // its action. The value -5000 must be read as a value although it starts like an option.
    EXPECT_EQ(run({"--store", store, "prefs", "set", "TotalCoins", "int", "-5000"}), 0) << err.str();
    EXPECT_EQ(run({"prefs", "set", "Speed", "float", "0.1", "--store", store}), 0) << err.str();
    EXPECT_EQ(run({"prefs", "--store", store, "set", "USER_NAME", "text", "Ada Lovelace"}), 0) << err.str();
    EXPECT_EQ(run({"--store", store, "prefs", "get", "Speed"}), 0);
    // 0.1 has no exact 32-bit form, so printing the nearest float with many digits would give
    // 0.100000001. The shortest text that stands for the value is expected instead.
    EXPECT_EQ(out.str(), "0.1\n");
    EXPECT_EQ(run({"--store", store, "prefs", "list"}), 0);
    // Entries come in key order, not in the order written: TotalCoins was set first but Speed is
    // listed first. Each line holds key, kind and value with tabs between them.
    EXPECT_EQ(out.str(), "Speed\tfloat\t0.1\nTotalCoins\tint\t-5000\nUSER_NAME\ttext\tAda Lovelace\n");

    EXPECT_EQ(run({"--store", store, "prefs", "delete", "Speed"}), 0);
    // An absent key is a valid question with a negative answer, so it gives 1 and not the 2 used
    // for bad arguments.
    EXPECT_EQ(run({"--store", store, "prefs", "get", "Speed"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("no entry 'Speed'"));
    EXPECT_EQ(run({"--store", store, "prefs", "delete-all"}), 0);
    EXPECT_EQ(run({"--store", store, "prefs", "list"}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(CommandFixture, BadArgumentsGiveOneLineAndStatusTwoAndWriteNothing) {
    // Several rows sit just past a limit: 2147483648 is 2^31, one more than the largest int, and
    // 18446744073709551616 is 2^64, one more than the largest 64-bit seed. 1e39 fits a double but
    // not a float, whose largest value is about 3.4e38, so checking only that the text parses as a
    // double would let it through.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {"int beyond 32 bits", {"prefs", "set", "A", "int", "2147483648"}, "outside the 32-bit int range"},
        {"not an int", {"prefs", "set", "A", "int", "12abc"}, "'12abc' is not an int"},
        {"not a float", {"prefs", "set", "A", "float", "fast"}, "'fast' is not a finite float"},
        {"float overflow", {"prefs", "set", "A", "float", "1e39"}, "outside the 32-bit float range"},
        {"unknown kind", {"prefs", "set", "A", "bool", "1"}, "KIND"},
        {"missing value", {"prefs", "set", "A", "int"}, "VALUE"},
        {"unknown subcommand", {"fly"}, "subcommand"},
        {"no subcommand", {}, "subcommand"},
        {"bad network", {"--network", "wifi", "prefs", "list"}, "wifi"},
        {"bad seed", {"--seed", "x", "prefs", "list"}, "seed"},
        {"negative seed", {"--seed", "-1", "prefs", "list"}, "--seed"},
        {"seed beyond 64 bits", {"--seed", "18446744073709551616", "prefs", "list"}, "--seed"},
        {"seed in hexadecimal", {"--seed", "0x10", "prefs", "list"}, "--seed"},
        {"race time NaN", {"race", "--map", "0", "--track", "0", "--max-seconds", "nan"}, "--max-seconds"},
        {"race time infinite", {"race", "--map", "0", "--track", "0", "--max-seconds", "inf"}, "--max-seconds"},
        {"race time overflowing", {"race", "--map", "0", "--track", "0", "--max-seconds", "1e999"}, "--max-seconds"},
        {"race time zero", {"race", "--map", "0", "--track", "0", "--max-seconds", "0"}, "--max-seconds"},
        {"map beyond int", {"race", "--map", "99999999999999999999", "--track", "0"}, "--map"},
        {"track out of range", {"race", "--map", "0", "--track", "6"}, "--track"},
        {"script is a folder", {"script", "/tmp"}, "is a folder"},
        {"no script", {"script", "/nonexistent/script.txt"}, "no file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The store goes in front of every row, so the prefs rows would write to this test's store
        // if they were wrongly accepted. The row without arguments still passes --store, and
        // therefore tests a missing subcommand rather than an empty command line.
        std::vector<std::string> args{"--store", store};
        args.insert(args.end(), row.args.begin(), row.args.end());
        EXPECT_EQ(run(args), 2);
        const std::string message = err.str();
        EXPECT_THAT(message, HasSubstr(row.message));
        // Exactly one line break: usage text after the message, or a message without its line end,
        // fails here.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    // The refused set commands all name the key A, so an entry written before its value was
    // checked would appear in this list.
    EXPECT_EQ(run({"--store", store, "prefs", "list"}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(CommandFixture, HelpAndVersionSucceed) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("script"));
    EXPECT_EQ(run({"--version"}), 0);
    // Only the name and the space after it are compared, so a new version number does not break
    // the test.
    EXPECT_THAT(out.str(), HasSubstr("dunestrike "));
}

TEST_F(CommandFixture, TheRaceReportTellsTheCarRacedAndOnlyACrossingFinishes) {
    // A stored car the scene has none for: the game races car 0, and so does the report.
    ASSERT_EQ(run({"--store", store, "prefs", "set", "CarID", "int", "9"}), 0) << err.str();
    // The forest's time trial runs out with the car still on the grid.
    EXPECT_EQ(run({"--store", store, "--seed", "3", "race", "--map", "0", "--track", "1", "--driver", "idle", "--json"}), 1)
        << err.str();
    // With --json the report must be all that out holds: parse throws on any other text around it,
    // which fails the test.
    const nlohmann::json report = nlohmann::json::parse(out.str());
    EXPECT_EQ(report["outcome"], "failed");
    EXPECT_EQ(report["car"], 0);
    EXPECT_EQ(report["cars"][0]["finished"], false);
    EXPECT_TRUE(report["position"].is_null());
    // Elapsed real time differs from run to run, so it is left out unless --timing asks for it.
    EXPECT_FALSE(report.contains("wall_seconds"));
}

TEST_F(CommandFixture, TheSameRaceOnTheSameStorePrintsTheSameBytes) {
    // One list for each round, holding the JSON report and then the plain one.
    std::vector<std::string> printed[2];
    for (auto& outputs : printed) {
        std::filesystem::remove_all(dir);  // the same (fresh) store each time
        // The second race of a round runs on the store as the first left it. Both rounds keep this
        // order, so whatever a race stores affects them alike.
        for (const bool json : {true, false}) {
            std::vector<std::string> args{"--store", store, "--seed", "5", "race", "--map", "0", "--track", "2",
                                          "--max-seconds", "4"};
            if (json) args.emplace_back("--json");
            EXPECT_EQ(run(args), 3) << err.str();
            outputs.push_back(out.str());
        }
    }
    EXPECT_EQ(printed[0], printed[1]);
    // Asked for with --timing, the real time does appear. This run stays out of the comparison
    // above, which it would upset.
    EXPECT_EQ(run({"--store", store, "race", "--map", "0", "--track", "2", "--max-seconds", "1", "--json", "--timing"}), 3);
    EXPECT_TRUE(nlohmann::json::parse(out.str()).contains("wall_seconds"));
}

// Without the rivals the player's car is timed on its own: they are neither reported nor raced.
TEST_F(CommandFixture, ARaceWithoutRivalsLeavesTheLevelsRivalsOut) {
    // Index 0 counts the cars with rivals, index 1 without them.
    std::size_t carsReported[2] = {};
    for (const bool alone : {false, true}) {
        std::filesystem::remove_all(dir);
        std::vector<std::string> args{"--store", store, "--seed", "1", "race", "--map", "0", "--track", "2",
                                      "--max-seconds", "6", "--json"};
        if (alone) args.emplace_back("--no-rivals");
        EXPECT_EQ(run(args), 3) << err.str();
        const nlohmann::json report = nlohmann::json::parse(out.str());
        carsReported[alone ? 1 : 0] = report["cars"].size();
        EXPECT_FALSE(report["cars"][0]["ai"]);
        EXPECT_GT(report["cars"][0]["distance_m"].get<double>(), 20.0) << "the player's car still drives";
    }
    EXPECT_GT(carsReported[0], 1u);
    EXPECT_EQ(carsReported[1], 1u);
}

TEST_F(CommandFixture, PrefsListIsOneEntryALine) {
    EXPECT_EQ(run({"--store", store, "prefs", "set", "tab\tkey", "text", "two\nlines \\ and\r"}), 0) << err.str();
    EXPECT_EQ(run({"--store", store, "prefs", "set", "plain", "int", "3"}), 0) << err.str();
    EXPECT_EQ(run({"--store", store, "prefs", "list"}), 0);
    EXPECT_EQ(out.str(), "plain\tint\t3\ntab\\tkey\ttext\ttwo\\nlines \\\\ and\\r\n");
    // get gives the value as stored, for tools that read one value.
    EXPECT_EQ(run({"--store", store, "prefs", "get", "tab\tkey"}), 0);
    // The last line break is added by get; the carriage return before it belongs to the value.
    EXPECT_EQ(out.str(), "two\nlines \\ and\r\n");
}

// A race stopped by a signal says so: it did not time out.
TEST_F(CommandFixture, AnInterruptedRaceReportsTheInterruption) {
    // run() passes no interruption check, so this test builds argv itself. argv points into the
    // strings of args, which must therefore stay unchanged until the call returns.
    std::vector<std::string> args{"dunestrike", "--store", store, "race", "--map", "0", "--track", "0", "--json"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The check answers true from the first time it is asked, so no real signal is needed.
    runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, [] { return true; });
    EXPECT_THAT(out.str(), HasSubstr("\"outcome\":\"interrupted\""));
}

// Refused data stops a script, naming the file, as race and play do: a file refused at load before
// the first line, a scene's settings refused when that scene is built at the line that built it.
TEST_F(CommandFixture, ScriptStopsOnRefusedData) {
    // Each row damages a fresh copy of this folder, so one row's broken file cannot be what stops
    // the next.
    const auto copy = dir / "pristine";
    std::filesystem::create_directories(dir);
    std::filesystem::copy(DUNESTRIKE_DATA_DIR, copy, std::filesystem::copy_options::recursive);
    // Directory order is unspecified, so this may be any track; the row needs only a name that
    // exists.
    const auto firstTrack = std::filesystem::directory_iterator(copy / "tracks")->path().filename();
    const struct {
        const char* name;
        std::filesystem::path file;  // under the data folder
        std::string text;
        const char* where;           // where the message says the script stopped
    } rows[] = {
        {"a track cut short", std::filesystem::path("tracks") / firstTrack, "{\"schemaVersion\": 1, \"course\": [[[[", ""},
        {"a menu setting for an object the menu lacks", std::filesystem::path("scenes") / "menu.json",
         R"({"schemaVersion": 1, "objects": {"NoSuchObject": {"Daily_Reward": {"hours": 24}}}})", "s.txt:1: refused data: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto data = dir / "data";
        std::filesystem::remove_all(data);
        std::filesystem::copy(copy, data, std::filesystem::copy_options::recursive);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the script runs.
        std::ofstream(data / row.file, std::ios::trunc) << row.text;
        const auto script = dir / "s.txt";
        std::ofstream(script) << "load 1\nframes 2\n";
        ::setenv("DUNESTRIKE_DATA", data.c_str(), 1);
        // The status is kept so that the variable can be unset before anything is checked, and
        // later tests do not inherit this folder.
        const int status = run({"--store", store, "script", script.string()});
        ::unsetenv("DUNESTRIKE_DATA");
        EXPECT_EQ(status, 2);
        const std::string message = err.str();
        EXPECT_THAT(message, HasSubstr(row.where));
        EXPECT_THAT(message, HasSubstr(row.file.filename().string()));
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

TEST_F(CommandFixture, TheDataFolderMustBeAFolder) {
    // The fixture only names dir, and the stream below does not create missing folders.
    std::filesystem::create_directories(dir);
    const auto notAFolder = dir / "data.txt";
    std::ofstream(notAFolder) << "x";
    // The message is about the folder itself, not the first file that could not be read in it.
    const std::pair<std::filesystem::path, std::string> rows[] = {
        {notAFolder, "the data folder " + notAFolder.string() + " is not a folder"},
        {dir / "absent", "no data folder " + (dir / "absent").string()},
    };
    for (const auto& [data, expected] : rows) {
        SCOPED_TRACE(data.string());
        ::setenv("DUNESTRIKE_DATA", data.c_str(), 1);
        // The race arguments are valid, so the data folder is what gets refused.
        const int status = run({"--store", store, "race", "--map", "0", "--track", "0"});
        ::unsetenv("DUNESTRIKE_DATA");
        EXPECT_EQ(status, 2);
        const std::string message = err.str();
        EXPECT_THAT(message, HasSubstr(expected));
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

}  // namespace
}  // namespace app
