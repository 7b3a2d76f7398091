/*
 * Checks how a moment is written to text and read back, and how the time left until a daily reward
 * is shown. Expected moments are built from local calendar fields, so the comparisons do not
 * depend on the machine's time zone. Text that cannot be read gives an empty result.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "frontend/Daily_Reward.h"
#include "frontend/DateTimeExtension.h"

namespace game {
namespace {

std::chrono::system_clock::time_point local(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    // The C calendar structure counts years from 1900 and months from 0.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // With -1 the library works out daylight saving for the date itself; a fixed 0 could shift
    // summer times by an hour.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(DateTimeExtensionTest, ReadsTheSavedFormAndTheOlderRegionalForms) {
    const auto moment = local(2024, 3, 14, 17, 7, 9);
    const struct {
        const char* text;
        bool readable;
    } rows[] = {
        {"2024-03-14 17:07:09", true},    // what the game writes
        {"3/14/2024 5:07:09 PM", true},   // English general form
        {"03/14/2024 17:07:09", true},    // C general form
        {"14/03/2024 17:07:09", false},   // day first: month 14 does not exist
        {"2024-02-30 10:00:00", false},   // no 30 February
        {"3/14/2024 13:07:09 PM", false}, // 12-hour clock past 12
        {"2024-03-14 17:07", false},
        {"2024-03-14 17:07:09 extra", false},
        {"", false},
        {"not a date", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = DateTimeExtension::parse(row.text);
        // This stops the test on a mismatch, so the value below is never taken from an empty
        // result.
        ASSERT_EQ(parsed.has_value(), row.readable);
        if (row.readable) {
            EXPECT_EQ(*parsed, moment);
        }
    }
    // Twelve is the special case of the 12-hour clock: 12 AM is hour 0, while 12 PM stays 12.
    EXPECT_EQ(DateTimeExtension::parse("1/2/2024 12:00:00 AM"), local(2024, 1, 2, 0, 0, 0));
    EXPECT_EQ(DateTimeExtension::parse("1/2/2024 12:30:00 PM"), local(2024, 1, 2, 12, 30, 0));
}

TEST(DateTimeExtensionTest, WritesWholeSecondsThatReadBack) {
    const auto moment = local(2025, 12, 31, 23, 59, 58) + std::chrono::milliseconds(750);
    const std::string text = DateTimeExtension::format(moment);
    // The 750 milliseconds are cut off, not rounded, which would have given 59 seconds.
    EXPECT_EQ(text, "2025-12-31 23:59:58");
    EXPECT_EQ(DateTimeExtension::parse(text), local(2025, 12, 31, 23, 59, 58));
}

TEST(DateTimeExtensionTest, CountdownDropsDaysAndLeadingZeros) {
    using namespace std::chrono;
    const struct {
        system_clock::duration remaining;
        const char* shown;
    } rows[] = {
        {hours(5) + minutes(3) + seconds(9), "5:3:9"},
        {hours(24) - milliseconds(300), "23:59:59"},
        {hours(26) + seconds(1), "2:0:1"},
        {milliseconds(-900), "0:0:0"},
    };
    // Hours wrap at 24, so 26 hours show as 2. Part seconds are dropped, and a time already past
    // shows zeros without a minus sign.
    for (const auto& row : rows) {
        EXPECT_EQ(Daily_Reward::countdownText(row.remaining), row.shown);
    }
}

}  // namespace
}  // namespace game
