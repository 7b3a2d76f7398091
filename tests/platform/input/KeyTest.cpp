/*
 * Checks that key names from scripts and settings parse to the right Key, whatever their case, and
 * that the name of each key parses back to it.
 */
#include <gtest/gtest.h>

#include "platform/input/Key.h"

namespace ds::test {
namespace {

TEST(KeyTest, NamesFromScriptsAndSettings) {
    const struct {
        const char* name;
        // Holds nullopt for a name that must be rejected, such as "10" or "Enter"; near misses are
        // not matched to a similar key.
        std::optional<Key> expected;
    } rows[] = {
        {"A", Key::A},          {"z", Key::Z},           {"0", Key::Digit0},     {"9", Key::Digit9},
        {"Digit5", Key::Digit5}, {"Escape", Key::Escape}, {"space", Key::Space},  {"Return", Key::Return},
        {"Left", Key::Left},    {"DOWN", Key::Down},     {"F11", Key::F11},      {"LeftShift", Key::LeftShift},
        {"", std::nullopt},     {"AA", std::nullopt},    {"10", std::nullopt},   {"Enter", std::nullopt},
        {"F13", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keyFromName(row.name), row.expected);
    }
}

TEST(KeyTest, EveryNameReadsBackAsItsKey) {
    // Relies on Key values running from 0 to kKeyCount - 1 without gaps.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        SCOPED_TRACE(std::string(keyName(key)));
        EXPECT_EQ(keyFromName(keyName(key)), key);
    }
}

}  // namespace
}  // namespace ds::test
