/*
 * Tests the limits on what a data file may contain: nesting depth, size, counts, ranges and plain
 * track names. Text first passes through the JSON reader, which bounds its size and depth, and
 * only then reaches the track or map parser with its own limits. The inputs are mostly built just
 * past a limit, so that the intended check is the one that answers. Refusals of hostile tracks and
 * oversized data must also be short, single lines that open with the file's name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "scenes/JsonFields.h"
#include "scenes/MapSettings.h"
#include "scenes/TrackSettings.h"

namespace scenes {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Holds for messages that quote the input as well, so a key of 5000 letters ending in a line break
// must come out cut short and without the break.
void expectOneLine(const std::string& message, const std::string& file) {
    EXPECT_THAT(message, StartsWith(file + ": "));
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_LE(message.size(), JsonFields::kMaxMessage);
}

// Builds lists inside lists with nothing else in them: a depth of 2 gives [[]].
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// Starts from a small closed square course, applies the change and turns the result back into
// text, so the row passes through the text reader as a file would.
std::string squareTrackText(const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json track = nlohmann::json::parse(R"({
        "schemaVersion": 1, "name": "Square",
        "course": {"closed": true, "points": [[0, 0], [100, 0], [100, 100], [0, 100]], "width": 12},
        "finish": 0.0, "spawn": {"at": 0.05}, "obstacles": [{"at": 0.3, "offset": 4}]
    })");
    change(track);
    return track.dump();
}

// Hostile text is refused by the shared entry point or the track's own bounds, in one short line,
// before it can cost memory, time or a deep recursion.
TEST(DataBoundsTest, HostileTrackFilesAreRefusedInOneLine) {
    // One point over the limit of 10000. The x values end at 10000, inside the ±20000 m range, and
    // the line is only about 14 km long, so the count alone is at fault.
    const std::string points10001 = [] {
        std::string text = "[";
        for (int i = 0; i < 10001; ++i) text += fmt::format("{}[{}, {}]", i == 0 ? "" : ",", i, i % 2);
        return text + "]";
    }();
    // Sizes are chosen to reach the right check. An object around 64 lists makes 65 levels and
    // fails on depth, while 60 lists inside the track make 61, pass that check and are refused as
    // the wrong type for spawn.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } rows[] = {
        {"nested far too deep", nested(200000), "nested deeper than 64"},
        {"nested one level too deep", "{\"a\": " + nested(64) + "}", "nested deeper than 64"},
        {"far points", squareTrackText([](nlohmann::json& t) {
             t["course"]["points"] = nlohmann::json::parse("[[0,0],[1e7,0],[1e7,1e7]]");
         }),
         "course.points: must be within ±20000 m"},
        {"too many points",
         squareTrackText([&](nlohmann::json& t) { t["course"]["points"] = nlohmann::json::parse(points10001); }),
         "course.points: at most 10000 entries"},
        {"a course too long", squareTrackText([](nlohmann::json& t) {
             nlohmann::json zigzag = nlohmann::json::array();
             // Each point is within ±20000 m, but the 39 legs of about 38 km add up to some 1480
             // km, so only the length limit can catch it.
             for (int i = 0; i < 40; ++i) zigzag.push_back({i % 2 == 0 ? -19000 : 19000, i * 10});
             t["course"]["points"] = zigzag;
         }),
         "a course of at most 100000 m"},
        {"too many obstacles", squareTrackText([](nlohmann::json& t) {
             t["obstacles"] = nlohmann::json::array();
             // One more than the 1000 allowed.
             for (int i = 0; i < 1001; ++i) t["obstacles"].push_back(0.5);
         }),
         "obstacles: at most 1000 places"},
        {"a number beyond float", squareTrackText([](nlohmann::json& t) { t["course"]["width"] = 1e300; }),
         "course.width: must be a number within"},
        {"a long string where a number goes",
         squareTrackText([](nlohmann::json& t) { t["course"]["width"] = std::string(100000, 'w'); }),
         "course.width: expected a number, got \"wwww"},
        {"a big list where an object goes",
         squareTrackText([](nlohmann::json& t) { t["spawn"] = nlohmann::json::parse(nested(60)); }),
         "spawn: expected an object, got a list of 1"},
        {"a long unknown key",
         squareTrackText([](nlohmann::json& t) { t["course"][std::string(5000, 'k') + "\n"] = 1; }),
         "course: unknown key 'kkkk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto json = JsonFields::parseText(row.text, "tracks/square.json");
        // Takes the message from whichever stage refuses the text. If neither does, the word
        // loaded takes its place and the check below fails with a readable result.
        const std::string message = json.ok() ? [&] {
            auto track = parseTrack(json.value(), "tracks/square.json");
            return track.ok() ? std::string("loaded") : track.error().message;
        }()
                                              : json.error().message;
        EXPECT_THAT(message, HasSubstr(row.expected));
        expectOneLine(message, "tracks/square.json");
    }
    // Sixty-four levels are still data.
    EXPECT_TRUE(JsonFields::parseText(nested(64), "ok.json").ok());
}

TEST(DataBoundsTest, AFileOverFourMegabytesIsRefusedUnread) {
    // The process id keeps test runs going on at the same time from sharing the file.
    const auto file = std::filesystem::temp_directory_path() / fmt::format("dunestrike-big-{}.json", ::getpid());
    {
        // The inner block closes the stream, so the whole file is written out before it is read.
        std::ofstream out(file, std::ios::binary);
        // The brackets and quotes add 4 bytes to a string of the maximum size, giving 4194308
        // bytes of otherwise valid JSON.
        out << "[\"" << std::string(JsonFields::kMaxFileBytes, 'x') << "\"]";
    }
    auto json = JsonFields::readFile(file);
    ASSERT_FALSE(json.ok());
    EXPECT_THAT(json.error().message, HasSubstr("more than the 4194304 bytes"));
    expectOneLine(json.error().message, file.string());
    std::filesystem::remove(file);
    // Text handed over whole is bounded as well.
    auto text = JsonFields::parseText("[\"" + std::string(JsonFields::kMaxFileBytes, 'x') + "\"]", "big.json");
    ASSERT_FALSE(text.ok());
    EXPECT_THAT(text.error().message, HasSubstr("more than the 4194304 a data file may hold"));
    expectOneLine(text.error().message, "big.json");

    // A folder exists at its path but is no file, and it has to be refused with a message of its
    // own.
    auto folder = JsonFields::readFile(std::filesystem::temp_directory_path());
    ASSERT_FALSE(folder.ok());
    EXPECT_THAT(folder.error().message, HasSubstr("a folder, not a file"));
}

// A map names its tracks by file name: a path in that name would read any file on the disk.
TEST(DataBoundsTest, MapTrackNamesArePlainNames) {
    nlohmann::json map = {{"schemaVersion", 1}, {"tracks", nlohmann::json::array()}};
    // Only the fifth entry holds a path; the others are plain names, so the error has to name
    // index 4.
    for (int i = 0; i < 6; ++i) map["tracks"].push_back({{"track", i == 4 ? "../../../etc/passwd" : "square"}});
    auto parsed = parseMap(map, "maps/m.json");
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error().message, HasSubstr("maps/m.json: tracks[4].track: must be a track name"));

    // Puts the plain name back, otherwise the parser could stop at this entry again and not reach
    // the number under test.
    map["tracks"][4]["track"] = "square";
    // This is 2 to the power 32, which cut down to 32 bits would become 0 and pass for an ordinary
    // count.
    map["tracks"][2]["rivals"] = 4294967296LL;
    parsed = parseMap(map, "maps/m.json");
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error().message, HasSubstr("tracks[2].rivals: must be a 32-bit integer"));
}

}  // namespace
}  // namespace scenes
