/*
 * Exercises a sink that appends events to a file as JSON lines and one that keeps them in memory.
 * The file tests share a fixture that gives each its own folder; they drive the sink through its
 * log calls and read the result back from disk. The last test goes through the engine's lookup
 * instead, where events are dropped until a sink is installed for that engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/JsonLinesAnalytics.h"
#include "platform/sdk/MemoryAnalytics.h"

namespace ds {
namespace {

/// A fresh temporary folder per test.
struct TempDir : testing::Test {
    TempDir() {
        // Process id and test name together keep parallel runs apart. The folder is still cleared
        // first, since an aborted run with the same id may have left files behind.
        path = std::filesystem::temp_directory_path() /
               ("dunestrike-analytics-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() override { std::filesystem::remove_all(path); }

    static std::vector<std::string> lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::filesystem::path path;
};

TEST_F(TempDir, EachRequestAppendsOneJsonLine) {
    const std::filesystem::path file = path / "sub" / "analytics.jsonl";  // folder made on demand
    {
        // This sink is destroyed at the end of the block, before a second one opens the same path.
        // The fifth line therefore shows that an existing file is extended, not truncated.
        JsonLinesAnalytics sink(file);
        sink.logLevelStart(3);
        sink.logLevelUp(3);
        sink.logLevelUp(3);  // a second request is a second event
        sink.logLevelEnd(0);
    }
    {
        JsonLinesAnalytics again(file);  // a later run appends
        again.logLevelStart(5);
    }
    const std::vector<std::string> written = lines(file);
    // Must stop the test on a mismatch: the loop below indexes the five expected rows by the
    // number of lines read.
    ASSERT_EQ(written.size(), 5u);
    const struct {
        const char* event;
        int level;
    } expected[] = {{"level_start", 3}, {"level_up", 3}, {"level_up", 3}, {"level_end", 0}, {"level_start", 5}};
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i]);
        // Checked on the raw text because a parsed object sorts its keys and loses the written
        // order.
        EXPECT_EQ(written[i].rfind("{\"t\":", 0), 0u);  // time first, as the file's readers expect
        const nlohmann::json line = nlohmann::json::parse(written[i]);
        EXPECT_EQ(line.size(), 3u);
        EXPECT_EQ(line["event"], expected[i].event);
        EXPECT_EQ(line["level"], expected[i].level);
        EXPECT_GT(line["t"].get<double>(), 1.5e9);  // seconds since 1970
    }
}

TEST_F(TempDir, AnUnwritableFileIsReportedOnceAndNeverStopsTheGame) {
    // A folder where the file should be: every open fails.
    const std::filesystem::path file = path / "analytics.jsonl";
    std::filesystem::create_directories(file);
    JsonLinesAnalytics sink(file);
    const std::uint64_t mark = Log::mark();
    sink.logLevelStart(1);
    sink.logLevelUp(1);
    sink.logLevelEnd(1);
    EXPECT_TRUE(sink.failing());
    int reports = 0;
    // Each matching line adds 1. Three failed calls must give one report, and the mark keeps lines
    // logged earlier out of the sum.
    for (const Log::Line& line : Log::linesSince(mark)) reports += line.text.find("analytics: cannot write") != std::string::npos;
    EXPECT_EQ(reports, 1);

    // Once the path can hold a file again, events are kept.
    std::filesystem::remove(file);
    sink.logLevelStart(2);
    EXPECT_FALSE(sink.failing());
    // The three events that failed are not written afterwards: the file holds level 2 alone.
    EXPECT_EQ(lines(file).size(), 1u);
}

TEST_F(TempDir, TheFileSitsBesideTheStore) {
    {
        auto store = PrefStore::open(path / "prefs.sqlite");
        EXPECT_EQ(JsonLinesAnalytics::besideStore(*store), path / "analytics.jsonl");
    }
    auto memory = PrefStore::inMemory();
    EXPECT_TRUE(JsonLinesAnalytics::besideStore(*memory).empty());
    JsonLinesAnalytics none(JsonLinesAnalytics::besideStore(*memory));
    none.logLevelUp(1);  // nothing kept, nothing fails
    EXPECT_FALSE(none.failing());
}

TEST(AnalyticsTest, InstalledSinkReceivesEventsAndNoneDropsThem) {
    Engine engine;
    Engine other;
    analytics(engine).logLevelUp(4);  // dropped, no crash
    MemoryAnalytics memory;
    installAnalytics(engine, &memory);
    analytics(engine).logLevelStart(2);
    analytics(other).logLevelStart(9);  // another engine's events never reach this sink
    analytics(engine).logLevelEnd(2);
    // Level 4 came before the install and level 9 went to the other engine, so just the two calls
    // with level 2 remain, in call order.
    EXPECT_EQ(memory.events(), (std::vector<AnalyticsEvent>{{"level_start", "level", 2}, {"level_end", "level", 2}}));
}

}  // namespace
}  // namespace ds
