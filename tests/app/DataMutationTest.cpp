/*
 * Damages copies of the data files at random and checks that the loaders either accept each one or
 * answer with a short one-line message naming the file. Map, track and car texts are parsed from
 * memory, and cars go no further than the JSON parser. Scene files are written to a scratch
 * folder, loaded from there, and for the menu, shared and shop files also applied to a scene of a
 * running game. One generator with a fixed seed drives every edit, so a case depends on all the
 * cases before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "app/GameRuntime.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "scenes/JsonFields.h"
#include "scenes/MapSettings.h"
#include "scenes/SceneSettings.h"
#include "scenes/TrackSettings.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Edits that break a data file the way hands, tools and attackers do: bytes changed, cut or
/// repeated, structure opened and never closed, numbers at and past every limit.
class Mutator {
public:
    // The generator is never reseeded, so adding, removing or reordering a pick changes all later
    // edits.
    explicit Mutator(std::uint64_t seed) : m_random(seed) {}

    std::string mutate(std::string text) {
        const int edits = pick(1, 3);
        // Erasing can empty the text, and the loop then stops, because pick(0, -1) would be an
        // invalid range.
        for (int i = 0; i < edits && !text.empty(); ++i) {
            const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1));
            // Cut to what is left of the text: at position 7 of 10 bytes, a pick of 24 becomes 3.
            const std::size_t span = std::min<std::size_t>(text.size() - at, static_cast<std::size_t>(pick(1, 24)));
            switch (pick(0, 5)) {
            case 0: text[at] = static_cast<char>(pick(0, 255)); break;
            case 1: text.erase(at, span); break;
            // Repeats a stretch in place: abcd with position 1 and span 2 becomes abcbcd.
            case 2: text.insert(at, text.substr(at, span)); break;
            case 3: text.insert(at, kTokens[static_cast<std::size_t>(pick(0, static_cast<int>(std::size(kTokens)) - 1))]); break;
            case 4: replaceNumber(text, at); break;
            // Up to 200 opened brackets in a row try how the parser copes with deep nesting.
            default: text.insert(at, std::string(static_cast<std::size_t>(pick(1, 200)), pick(0, 1) ? '[' : '{')); break;
            }
        }
        return text;
    }

private:
    // These include numbers too large for a double, half of a surrogate pair, and bytes that are
    // not valid UTF-8. They are inserted anywhere, inside strings and numbers too.
    static constexpr const char* kTokens[] = {
        "[", "]", "{", "}", ",", ":", "\"", "null", "true", "\"\"", "-", "1e999", "-1e39", "4294967296",
        "99999999999999999999999", "1e-400", "-0", "NaN", "\\u0000", "\n", "\"\\ud800\"", "[[[[[[[[", "{\"\":{}}",
        "\"k\": 1,", "1e7", "[[1e7, 1e7], [1e7, -1e7]]", "\xff\xfe"};

    // Both ends are included, so callers picking an index pass the size minus one.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // The next number from `at` on becomes one at or past a limit.
    void replaceNumber(std::string& text, std::size_t at) {
        static constexpr const char* kNumbers[] = {"0", "-1", "1e38", "3.5e38", "1e308", "2147483648", "-2147483649",
                                                   "18446744073709551616", "20001", "-20000.5", "1e-45", "0.5"};
        // A position inside a number replaces only its tail: 1234 from position 2 can become 12-1.
        // Digits and minus signs in keys and strings count as numbers too.
        const std::size_t start = text.find_first_of("-0123456789", at);
        if (start == std::string::npos) return;
        std::size_t end = start + 1;
        while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos) ++end;
        text.replace(start, end - start, kNumbers[static_cast<std::size_t>(pick(0, static_cast<int>(std::size(kNumbers)) - 1))]);
    }

    std::mt19937_64 m_random;
};

// Every shipped data file, mutated with a fixed seed: each case loads, or is refused with one line
// of at most 300 characters that names the file. A crash, a hang, a runaway allocation or a
// sanitizer report fails the suite.
TEST(DataMutationTest, MutatedShippedFilesLoadOrAreRefusedInOneLine) {
    constexpr int kCases = 2000;
    const fs::path data = DUNESTRIKE_DATA_DIR;
    std::vector<fs::path> files;
    for (const char* folder : {"maps", "tracks", "scenes", "cars"}) {
        std::error_code ec;
        for (fs::directory_iterator it(data / folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".json") files.push_back(it->path());
        }
    }
    // Directory order varies between machines. Sorting keeps each case number on the same file,
    // which a repeatable failure needs.
    std::sort(files.begin(), files.end());
    // Catches a wrong data folder, and keeps the remainder by files.size() below from dividing by
    // zero.
    ASSERT_GE(files.size(), 10u);

    // Scene settings are checked in full only against a built scene: one game holds the scenes.
    const fs::path scratch = fs::temp_directory_path() / fmt::format("dunestrike-mutation-{}", ::getpid());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(data / "scenes", scratch / "scenes");
    RuntimeOptions options;
    // The game itself runs on the intact files; only the scratch copy is damaged.
    options.dataDir = data;
    auto created = GameRuntime::create(options);
    ASSERT_TRUE(created.ok()) << created.error().message;
    GameRuntime& runtime = *created.value();
    ds::Log::setEchoEnabled(false);

    Mutator mutator(15);
    int refused = 0;
    for (int i = 0; i < kCases; ++i) {
        // Takes the files in turn, so their case counts differ by at most one.
        const fs::path& file = files[static_cast<std::size_t>(i) % files.size()];
        const std::string folder = file.parent_path().filename().string();
        const std::string name = (fs::path(folder) / file.filename()).string();
        const std::string text = mutator.mutate(readText(file));
        SCOPED_TRACE(fmt::format("case {} on {}", i, name));

        // Stays empty when the case loads.
        std::string message;
        if (folder == "scenes") {
            const fs::path copy = scratch / "scenes" / file.filename();
            // SceneSettings loads a whole folder, so the damaged text has to be on disk, beside
            // the intact scene files.
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << text;
            auto settings = scenes::SceneSettings::load(scratch / "scenes");
            if (!settings.ok()) {
                message = settings.error().message;
            } else {
                const std::string stem = file.stem().string();
                const bool shop = stem == "shop";
                // Other scene files are checked only as far as loading.
                if (stem == "menu" || stem == "shared" || shop) {
                    if (shop ? runtime.engine().loadScene("Shop") : runtime.engine().loadScene(1)) runtime.runFrame();
                    ds::Status applied = settings.value().applyTo(runtime.engine().activeScene(), shop ? "shop" : "menu");
                    if (!applied.ok()) message = applied.error().message;
                }
            }
            // Without this, the next scene case would also load this damaged file and could be
            // refused with the wrong name in its message.
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << readText(file);
        } else {
            // The text comes from memory, and the path is passed so that a refusal can name the
            // file, as checked below.
            auto json = scenes::JsonFields::parseText(text, file.string());
            if (!json.ok()) {
                message = json.error().message;
            } else if (folder == "maps") {
                auto map = scenes::parseMap(json.value(), file.string());
                if (!map.ok()) message = map.error().message;
            } else if (folder == "tracks") {
                auto track = scenes::parseTrack(json.value(), file.string());
                if (!track.ok()) message = track.error().message;
            }
        }
        // An accepted file is a good result too, so only refusals are checked further.
        if (message.empty()) continue;
        ++refused;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_LE(message.size(), scenes::JsonFields::kMaxMessage) << message;
        EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
    }
    ds::Log::setEchoEnabled(true);
    // Most edits break a file; a mutator that breaks none tests nothing.
    EXPECT_GT(refused, kCases / 2);
    // Ends the game before its scratch folder goes. The reference runtime is invalid from here on.
    created.value().reset();
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace app
