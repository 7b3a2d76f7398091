#include <filesystem>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fmt/format.h>

#include "platform/prefs/PrefStore.h"
#include "tests/app/CommandLine.h"

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

/// A store with every level done but the first one of the first map.
std::filesystem::path almostDoneStore(const std::string& name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       fmt::format("ds_career_{}_{}.sqlite", name, ::getpid());
    std::filesystem::remove(path);
    auto store = ds::PrefStore::open(path);
    for (int m = 0; m < 3; ++m) {
        for (int l = 1; l <= 6; ++l) {
            if (m != 0 || l != 1) store->setInt(fmt::format("{}LEVEL{}", m, l), 3);
        }
        store->setInt(fmt::format("MAP{}", m + 1), 3);
    }
    store->setInt("TotalCoins", 100);
    store->setString("USER_NAME", "Tester");
    store->flush();
    return path;
}

TEST(CareerCommandTest, PlaysOnFromTheSavedProgressChecksItselfAndRepeatsForASeed) {
    std::string firstRun;
    for (int run = 0; run < 2; ++run) {
        const std::filesystem::path store = almostDoneStore(std::to_string(run));
        test::CommandLine cli;
        ASSERT_EQ(cli.run({"--store", store.string(), "--seed", "5", "career"}), 0) << cli.out.str() << cli.err.str();
        const std::string out = cli.out.str();
        EXPECT_THAT(out, StartsWith("map 0 track 0  completed  -    "));
        EXPECT_THAT(out, HasSubstr("unlocked 0LEVEL1\n"));
        EXPECT_THAT(out, HasSubstr("career: 18 of 18 levels completed in 1 races"));
        EXPECT_THAT(cli.err.str(), HasSubstr("s wall"));
        // The wallet holds what the end screen paid on top of what was there.
        auto after = ds::PrefStore::open(store);
        EXPECT_THAT(out, HasSubstr(fmt::format("wallet {} coins", after->getInt("TotalCoins"))));
        EXPECT_GT(after->getInt("TotalCoins"), 100);
        if (run == 0) firstRun = out;
        else EXPECT_EQ(out, firstRun);
        std::filesystem::remove(store);
    }
}

}  // namespace
}  // namespace app
