/*
 * Checks conversions between local time and moments, and a simulated clock, against the daylight
 * saving rules of Europe/Berlin. The time zone belongs to the whole process, so the fixture sets
 * it for each test and restores the former one afterwards. Expected moments are built in UTC,
 * apart from the zone under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/DeviceClock.h"

namespace ds {
namespace {

/// Runs in Europe/Berlin and puts the process's zone back afterwards.
struct BerlinFixture : testing::Test {
    BerlinFixture() {
        // Copied into a string, because the pointer getenv returns may not outlive a later change
        // to the environment.
        if (const char* tz = std::getenv("TZ")) saved = tz;
        hadZone = std::getenv("TZ") != nullptr;
        EXPECT_TRUE(DeviceClock::setTimeZone("Europe/Berlin"));
    }
    ~BerlinFixture() override {
        if (hadZone) ::setenv("TZ", saved.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static std::time_t utc(int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return ::timegm(&t);
    }
    std::string saved;
    bool hadZone = false;
};

TEST_F(BerlinFixture, LocalTimesFollowTheZonesDaylightSavingRules) {
    // Berlin is one hour ahead of UTC in winter and two in summer. On 31 October 2:30 happens
    // twice, at 0:30 and 1:30 UTC, and the earlier is expected.
    const struct {
        const char* name;
        LocalDateTime local;
        std::optional<std::time_t> moment;
    } rows[] = {
        {"winter", {2027, 1, 10, 12, 0, 0}, utc(2027, 1, 10, 11, 0)},
        {"summer", {2027, 7, 10, 12, 0, 0}, utc(2027, 7, 10, 10, 0)},
        {"skipped when the clocks go forward", {2027, 3, 28, 2, 30, 0}, std::nullopt},
        {"repeated when they go back: the first time", {2027, 10, 31, 2, 30, 0}, utc(2027, 10, 31, 0, 30)},
        {"no such day", {2027, 2, 29, 12, 0, 0}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = DeviceClock::fromLocal(row.local);
        ASSERT_EQ(got.has_value(), row.moment.has_value());
        if (!got) continue;
        EXPECT_EQ(std::chrono::system_clock::to_time_t(*got), *row.moment);
        const LocalDateTime back = DeviceClock::toLocal(*got);
        EXPECT_EQ(back.hour, row.local.hour);
        EXPECT_EQ(back.day, row.local.day);
    }
}

TEST_F(BerlinFixture, SettingTheClockKeepsItRunningFromThere) {
    DeviceClock clock(DeviceClock::Mode::Simulated);
    const auto moment = *DeviceClock::fromLocal({2027, 3, 28, 1, 59, 30});
    clock.setNow(moment);
    clock.advanceSimulated(30.0);
    const LocalDateTime local = DeviceClock::toLocal(clock.now());
    EXPECT_EQ(local.hour, 3);  // thirty seconds on, past the skipped hour
    EXPECT_EQ(local.minute, 0);
    // 3:00 summer time is 1:00 UTC; an hour back is 0:00 UTC, which is 1:00 winter time, so the
    // local hour falls by two.
    clock.moveForward(-3600.0);
    EXPECT_EQ(DeviceClock::toLocal(clock.now()).hour, 1);
    EXPECT_FALSE(DeviceClock::setTimeZone("Nowhere/Atlantis"));
    EXPECT_EQ(DeviceClock::timeZone(), "Europe/Berlin");
}

}  // namespace
}  // namespace ds
