#include <filesystem>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>

#include "app/CareerRespawn.h"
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

TEST(CareerRespawnTest, PressesWhenTheCarStopsRacingOrFallsUnderTheRoad) {
    // A car driven at `speed` m/s for 40 s (the respawn leaves it as it was), stopping at
    // `stopsAt` s, under the road from `fallsAt` s: when the driver first presses respawn (game
    // seconds, within [earliest, latest]) and how often in all.
    struct Row {
        const char* what;
        float speed;
        double stopsAt;
        double fallsAt;
        double earliest;
        double latest;
        std::size_t presses;
    };
    constexpr double kNever = 1e9;
    const Row rows[] = {
        {"racing", 20.0f, kNever, kNever, 0.0, 0.0, 0},
        {"slow but racing: 70 m in 10 s", 7.0f, kNever, kNever, 0.0, 0.0, 0},
        {"crawling: 50 m in 10 s, again each 10 s", 5.0f, kNever, kNever, 10.0, 10.2, 3},
        // Marks every 60 m: the last one before the stop at about 12.4 s.
        {"stopped after 15 s, again 10 s on", 20.0f, 15.0, kNever, 22.0, 22.6, 2},
        // Still driving on the ground below: at most 2 s after its last progress on the road.
        {"fallen off at 20 s, again every 2 s", 20.0f, kNever, 20.0, 20.1, 22.0, 10},
        // Fast enough below to pass a 60 m mark within 2 s: that is no progress either.
        {"fallen off at 40 m/s", 40.0f, kNever, 20.0, 20.1, 22.0, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CareerRespawn respawn(0.0);
        std::vector<double> presses;
        float progress = 0.0f;
        for (int step = 1; step <= 400; ++step) {
            const double now = step * 0.1;
            if (now <= row.stopsAt) progress += row.speed * 0.1f;
            if (respawn.due(progress, now > row.fallsAt, now)) {
                presses.push_back(now);
                respawn.pressed(progress, now);
            }
        }
        ASSERT_EQ(presses.size(), row.presses);
        if (!presses.empty()) {
            EXPECT_GE(presses.front(), row.earliest);
            EXPECT_LE(presses.front(), row.latest);
        }
    }
}

// A kept answer is only ever the answer to the very same question.
TEST(LineQueriesTest, AnswersAsTheLineItselfWould) {
    std::vector<ds::RacingLinePoint> points;
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 60.0f;
        points.push_back({ds::Vec3(100.0f * std::cos(a), 0.0f, 60.0f * std::sin(a)), 20.0f});
    }
    auto line = ds::RacingLine::make(std::move(points), true);
    ASSERT_TRUE(line.ok());
    LineQueries queries(line.value());
    const struct {
        ds::Vec3 at;
        float hint;  ///< < 0: no hint
        float window;
    } asked[] = {
        {{100.0f, 0.0f, 0.0f}, -1.0f, 0.0f}, {{100.0f, 0.0f, 0.0f}, 0.0f, 60.0f}, {{100.0f, 0.0f, 0.0f}, 0.0f, 60.0f},
        {{100.0f, 0.0f, 0.0f}, 300.0f, 60.0f}, {{100.0f, 0.0f, 0.0f}, 0.0f, 10.0f}, {{0.0f, 0.0f, 60.0f}, 0.0f, 60.0f},
        {{0.0f, 0.0f, 60.0f}, -1.0f, 0.0f},    {{100.0f, 0.0f, 0.0f}, 300.0f, 60.0f},
    };
    for (const auto& q : asked) {
        const auto expected = q.hint < 0.0f ? line.value().nearest(q.at) : line.value().nearest(q.at, q.hint, q.window);
        const auto answer = q.hint < 0.0f ? queries.nearest(q.at) : queries.nearest(q.at, q.hint, q.window);
        EXPECT_EQ(answer.distance, expected.distance) << q.hint << " " << q.window;
        EXPECT_EQ(answer.position, expected.position);
    }
}

TEST(RespawnWatchTest, MeasuresProgressAlongTheCourseAndNotTheJumpOfARespawn) {
    // A straight 1 km road along +z, 1 m up.
    std::vector<ds::RacingLinePoint> points;
    for (int i = 0; i <= 100; ++i) points.push_back({ds::Vec3(0.0f, 1.0f, static_cast<float>(i) * 10.0f), 20.0f});
    auto line = ds::RacingLine::make(std::move(points), false);
    ASSERT_TRUE(line.ok());
    LineQueries queries(line.value());
    // 12 m/s along the road: never due. Sideways at the same speed, 3 m off the line: no
    // progress, due after the stuck window.
    {
        RespawnWatch watch(queries, 0.0);
        for (int step = 1; step <= 300; ++step) EXPECT_FALSE(watch.due(ds::Vec3(0.0f, 1.0f, static_cast<float>(step) * 1.2f), step * 0.1));
        RespawnWatch sideways(queries, 0.0);
        int first = 0;
        for (int step = 1; step <= 300 && first == 0; ++step) {
            if (sideways.due(ds::Vec3(3.0f * static_cast<float>(step % 2), 1.0f, 100.0f), step * 0.1)) first = step;
        }
        EXPECT_GT(first, 100);
        EXPECT_LE(first, 102);
    }
    // Put back 500 m on after a press: the jump is no progress, so a car that then stands still
    // is due again one window later; driving on from there is counted.
    RespawnWatch watch(queries, 0.0);
    double now = 0.0;
    for (; now < 10.05; now += 0.1) watch.due(ds::Vec3(0.0f, 1.0f, 100.0f), now);
    ASSERT_TRUE(watch.due(ds::Vec3(0.0f, 1.0f, 100.0f), now));
    watch.pressed(now);
    const double pressedAt = now;
    bool dueAgain = false;
    for (now += 0.1; now < pressedAt + 10.5 && !dueAgain; now += 0.1) dueAgain = watch.due(ds::Vec3(0.0f, 1.0f, 600.0f), now);
    EXPECT_TRUE(dueAgain);
    EXPECT_GT(now, pressedAt + 9.9);
    // Under the road: due within the fallen window.
    RespawnWatch fallen(queries, 0.0);
    int steps = 0;
    while (!fallen.due(ds::Vec3(0.0f, -2.0f, 200.0f + static_cast<float>(steps) * 1.5f), steps * 0.1) && steps < 100) ++steps;
    EXPECT_LE(steps, 21);
}

}  // namespace
}  // namespace app
