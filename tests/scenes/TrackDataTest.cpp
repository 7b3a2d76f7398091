/*
 * Takes track and map data from JSON text to built scene objects: parsing with its refusal
 * messages, the content store that reads files on demand, the spline path with its racing line,
 * and the builder. The refusal tests start from a document that is known to parse and plant one
 * bad value at a time, so a refusal can only come from that value. Tests that need broken files on
 * disk work in a temporary copy of the data folder. The last tests build tracks in an engine and
 * compare a quick segment search with a plain walk on the shipped courses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "race/Track_Controller.h"
#include "scenes/AiCarTemplate.h"
#include "scenes/JsonFields.h"
#include "scenes/MapSettings.h"
#include "scenes/RaceContent.h"
#include "scenes/TrackBuilder.h"
#include "scenes/TrackInfo.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"
#include "track/CarFinishLine.h"
#include "track/Checking_CAR.h"
#include "track/Destroy_Checking.h"
#include "track/Obstacle_Check.h"

#ifndef DUNESTRIKE_DATA_DIR
// Without a definition from the build the folder is taken relative to the working directory, so
// the tests must then be started from the directory that holds it.
#define DUNESTRIKE_DATA_DIR "data"
#endif

namespace scenes {
namespace {

using ::testing::HasSubstr;

/// A small valid track: a square loop of 400 m with one of everything.
nlohmann::json squareTrack() {
    // Places on the course are fractions of its length, so 0.3 is about 120 m along the nominal
    // 400 m. The builder test relies on the order of three of them: the lap line at 0.02 lies
    // behind the spawn at 0.05, and the finish lies at 0.
    return nlohmann::json::parse(R"({
        "schemaVersion": 1, "name": "Square",
        "course": {"closed": true, "points": [[0, 0], [100, 0], [100, 100], [0, 100]], "width": 12},
        "finish": 0.0, "spawn": {"at": 0.05},
        "aiSlots": [{"at": 0.03, "offset": -3}],
        "obstacles": [{"at": 0.3, "offset": 4}], "destroyTargets": [0.5], "boosts": [0.7],
        "lapLine": 0.02
    })");
}

TEST(TrackSettingsTest, ReadsAValidTrack) {
    auto track = parseTrack(squareTrack(), "square.json");
    ASSERT_TRUE(track.ok()) << track.error().message;
    EXPECT_EQ(track.value().name, "Square");
    EXPECT_EQ(track.value().points.size(), 4u);
    EXPECT_FLOAT_EQ(track.value().obstacles[0].offset, 4.0f);
    // The file gives a bare 0.5 here, not an object; it arrives as a placement whose at is that
    // number.
    EXPECT_FLOAT_EQ(track.value().destroyTargets[0].at, 0.5f);
    EXPECT_FLOAT_EQ(track.value().lapLine, 0.02f);
}

// The expected texts are matched anywhere in the message. The first row and the missing finish at
// the end carry the file name as well, which pins the whole form: file, path, complaint.
TEST(TrackSettingsTest, RefusesBadValuesNamingFileAndPath) {
    const struct {
        const char* name;
        const char* path;  // JSON pointer to replace
        const char* value;
        const char* expected;
    } rows[] = {
        {"wrong version", "/schemaVersion", "2", "square.json: schemaVersion: expected 1, got 2"},
        {"too few points", "/course/points", "[[0,0],[1,1]]", "course.points: must be at least 3 points"},
        {"repeated point", "/course/points", "[[0,0],[0,0.1],[5,5]]", "at least 0.5 m from the point before"},
        {"narrow road", "/course/width", "2", "course.width: must be within 4..60 m, got 2"},
        {"placement past the end", "/obstacles/0/at", "1.5", "obstacles[0].at: must be within 0..1, got 1.5"},
        {"unknown key", "/course/widht", "10", "course: unknown key 'widht'"},
        {"wrong kind", "/spawn", "\"start\"", "spawn: expected an object"},
        {"four rivals", "/aiSlots", "[0.1, 0.1, 0.1, 0.1]", "aiSlots: must be at most 3 slots, got 4"},
        {"profile backwards", "/course/height", "[[0.5, 1], [0.2, 2]]", "course.height[1]: at must not decrease"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made afresh for each row, so the fault of one row cannot reach the next.
        nlohmann::json json = squareTrack();
        // Indexing with a pointer adds a key that is not there, which is how the misspelt widht
        // and the height profile get in. The value is parsed as JSON, so a string needs quotes of
        // its own inside the C++ text.
        json[nlohmann::json::json_pointer(row.path)] = nlohmann::json::parse(row.value);
        auto track = parseTrack(json, "square.json");
        // A value accepted by mistake ends the whole test, because the error read next would not
        // exist.
        ASSERT_FALSE(track.ok());
        EXPECT_THAT(track.error().message, HasSubstr(row.expected));
    }
    // A pointer can set a value but not take a key away, so a missing field needs a case of its
    // own.
    nlohmann::json missing = squareTrack();
    missing.erase("finish");
    auto track = parseTrack(missing, "square.json");
    ASSERT_FALSE(track.ok());
    EXPECT_THAT(track.error().message, HasSubstr("square.json: finish: missing"));
}

/// A shipped map file as JSON, to build fixtures on.
nlohmann::json shippedMap(const char* name) {
    auto json = JsonFields::readFile(std::filesystem::path(DUNESTRIKE_DATA_DIR) / "maps" / name);
    // An ASSERT needs a function that returns nothing, so a failed read is recorded here and the
    // caller goes on with an empty object.
    EXPECT_TRUE(json.ok()) << json.error().message;
    return json.ok() ? json.value() : nlohmann::json::object();
}

/// One bad value planted in a map file, and the start of the refusal it must draw after the
/// file's name.
struct Refusal {
    const char* name;
    // JSON pointer into the map; a key that is not there is added.
    const char* path;
    // JSON text, so a string carries its own quotes.
    const char* value;
    // Leaves out the file name, which expectRefused puts in front with a colon and a space.
    const char* expected;
};

// Plants each row in its own copy of the good map and compares the message from its first
// character: for m.json and "road.grip: must be" it has to begin "m.json: road.grip: must be". A
// complaint about some other field therefore cannot pass for the one wanted. The good map must
// itself parse, and both callers assert that before they come here.
void expectRefused(const nlohmann::json& good, std::initializer_list<Refusal> rows, const std::string& file) {
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json bad = good;
        bad[nlohmann::json::json_pointer(row.path)] = nlohmann::json::parse(row.value);
        auto parsed = parseMap(bad, file);
        EXPECT_FALSE(parsed.ok());
        // The failure is already recorded and there is no error to read, so the loop moves on to
        // the other rows.
        if (parsed.ok()) continue;
        EXPECT_THAT(parsed.error().message, ::testing::StartsWith(file + ": " + row.expected));
    }
}

TEST(MapSettingsTest, RefusesBadValues) {
    // In these braces a list of pairs that each start with a string becomes an object and any
    // other list an array, so props is an array of two objects. The numbers sit inside the rules
    // that rows break later: the rival times rise from 50 through 60 to 70, and the shares 0.25
    // and 0.75 sum to 1.
    nlohmann::json map = {{"schemaVersion", 1},
                          {"tracks", nlohmann::json::array()},
                          {"objectives",
                           {{"CPU_bestTime", 50}, {"CPU_bestTime2", 60}, {"CPU_bestTime3", 70}, {"timeTrialTime", 90},
                            {"targetObstacles", 5}, {"targetDestroy", 5}, {"topSpeedValue", 120}}},
                          {"ground",
                           {{"hillHeight", 20}, {"hillSize", 150}, {"hollowTint", {0.9, 0.9, 0.9}},
                            {"hilltopTint", {1.05, 1.0, 1.0}},
                            {"props", {{{"kind", "rock"}, {"share", 0.25}}, {{"kind", "cactus"}, {"share", 0.75}}}}}},
                          {"road", {{"grip", 0.8}}}};
    // The reward pairs are numbered 1, 2, 3, 5 and 6, with no pair 4. Each makes two keys, such as
    // coinsLevel_5_Reward and CreditsLevel_5_Reward.
    for (int pair : {1, 2, 3, 5, 6}) {
        map["objectives"]["coinsLevel_" + std::to_string(pair) + "_Reward"] = 100;
        map["objectives"]["CreditsLevel_" + std::to_string(pair) + "_Reward"] = 5;
    }
    // The parser wants six entries exactly. It lets a track name repeat, and the last entry
    // carries 3 rivals, the most it accepts.
    for (int i = 0; i < 6; ++i) map["tracks"].push_back({{"track", "square"}, {"rivals", i == 5 ? 3 : 0}});
    // The look and the painted surfaces as a shipped map has them.
    const nlohmann::json forest = shippedMap("forest.json");
    map["look"] = forest["look"];
    map["speedometer"] = forest["speedometer"];
    map["menu"] = forest["menu"];
    map["walls"] = forest["walls"];
    // Copied key by key, since taking the whole section would overwrite the hills, props and tints
    // set above.
    for (const char* key : {"planColour", "texture", "propTexture", "dust"}) map["ground"][key] = forest["ground"][key];
    for (const char* key : {"texture", "kerb"}) map["road"][key] = forest["road"][key];
    // The rows below mean something only if the unspoiled map is accepted, so the test stops here
    // when it is not.
    ASSERT_TRUE(parseMap(map, "m.json").ok()) << parseMap(map, "m.json").error().message;
    const MapSettings good = parseMap(map, "m.json").value();
    EXPECT_EQ(good.road.grip, 0.8f);
    EXPECT_EQ(good.ground.hills.size, 150.0f);
    // A tint may go past 1, here 1.05, while the look, line and card colours are refused above 1.
    // The file gives three numbers and the fourth comes out as 1.
    EXPECT_EQ(good.ground.hills.hilltopTint, (ds::Color{1.05f, 1.0f, 1.0f, 1.0f}));
    ASSERT_EQ(good.ground.props.size(), 2u);
    EXPECT_EQ(good.ground.props[1].kind, art::props::Kind::Cactus);
    EXPECT_EQ(good.ground.props[1].share, 0.75f);

    // A row that replaces a whole section can leave out several fields at once, and then it also
    // pins which one is reported first: a ground with nothing but hillSize has to complain of
    // hillHeight. The rival time of 40 is planted in the second field but reported under the
    // first, CPU_bestTime, because the three are judged together. The share row makes 0.25 + 0.5 =
    // 0.75, short of 1.
    expectRefused(map, {
        {"rival times out of order", "/objectives/CPU_bestTime2", "40", "objectives.CPU_bestTime: must be > 0 and rising"},
        {"five tracks", "/tracks", "[{\"track\":\"a\"},{\"track\":\"a\"},{\"track\":\"a\"},{\"track\":\"a\"},{\"track\":\"a\"}]",
         "tracks: expected a list of 6 tracks"},
        {"four rivals", "/tracks/2/rivals", "4", "tracks[2].rivals: must be within 0..3, got 4"},
        {"reward as text", "/objectives/coinsLevel_3_Reward", "\"many\"", "objectives.coinsLevel_3_Reward: expected an integer"},
        {"typo", "/objectives/timeTrailTime", "90", "objectives: unknown key 'timeTrailTime'"},
        {"fog colour past white", "/look/fog", "[0.5, 1.5, 0.5]", "look.fog: must be a colour within 0..1"},
        {"fog as a word", "/look/fogDensity", "\"thick\"", "look.fogDensity: expected a number"},
        {"no sun", "/look", "{\"sky\": [0.5, 0.5, 0.5], \"fog\": [0.5, 0.5, 0.5], \"fogDensity\": 0.01}",
         "look.sun: missing"},
        {"no ground", "/ground", "null", "ground: expected an object"},
        {"hills left out", "/ground", "{\"hillSize\": 100}", "ground.hillHeight: missing"},
        {"flat-out hills", "/ground/hillSize", "0", "ground.hillSize: must be within 10..2000 m"},
        {"an unknown prop", "/ground/props/0/kind", "\"palm\"", "ground.props[0].kind: must be one of conifer,"},
        {"a prop twice", "/ground/props/1/kind", "\"rock\"", "ground.props[1].kind: must be a kind not listed before"},
        {"shares short of all", "/ground/props/1/share", "0.5", "ground.props: must be shares summing to 1"},
        {"no props", "/ground/props", "[]", "ground.props: expected a list of 1 to 6 kinds"},
        {"a typo on the road", "/road/gripp", "1", "road: unknown key 'gripp'"},
        {"no grip at all", "/road/grip", "0", "road.grip: must be within 0..2"},
        {"grip as a word", "/road/grip", "\"good\"", "road.grip: expected a number"},
        {"top speed left out", "/speedometer", "{\"maintainSpeed\": 80}", "speedometer.topSpeed: missing"},
        {"maintain speed left out", "/speedometer", "{\"topSpeed\": 120}", "speedometer.maintainSpeed: missing"},
        {"no maintain speed at all", "/speedometer/maintainSpeed", "0", "speedometer.maintainSpeed: must be > 0 km/h"},
        {"no menu card", "/menu", "{}", "menu.card: missing"},
        {"menu card past white", "/menu/card", "[1.2, 0.4, 0.1]", "menu.card: must be a colour within 0..1"},
    }, "m.json");
    // A map file without the gauge's speeds or its menu card at all is refused too.
    for (const char* section : {"speedometer", "menu"}) {
        // Erasing the key differs from the rows above, which leave the section in place with
        // fields lacking or wrong.
        nlohmann::json without = map;
        without.erase(section);
        auto parsed = parseMap(without, "m.json");
        ASSERT_FALSE(parsed.ok()) << section;
        EXPECT_THAT(parsed.error().message, ::testing::StartsWith(std::string("m.json: ") + section + ": missing"));
    }
}

// Each map's painted surfaces come only from its file: every field is required (or, for a part
// of a pattern, checked whole when given), and a bad one is refused naming the file and field.
TEST(MapSettingsTest, RefusesBadSurfaces) {
    // The three shipped maps have to parse first; the rows below then start from one of them.
    for (const char* name : {"forest.json", "desert.json", "snow.json"}) {
        auto shipped = parseMap(shippedMap(name), name);
        ASSERT_TRUE(shipped.ok()) << shipped.error().message;
    }
    const nlohmann::json forest = shippedMap("forest.json");
    // The drift rows give a pattern complete in its other fields, so the only thing left to refuse
    // is the extra depth, or the range that runs from 0.9 down to 0.6. The file name passed along
    // is just the label for the messages, since the JSON has already been read.
    expectRefused(forest, {
        {"a typo in the ground", "/ground/texture/mottel", "0.5", "ground.texture: unknown key 'mottel'"},
        {"kerb colour left out", "/road/kerb", "{\"stripe\": [0.8, 0.1, 0.1]}", "road.kerb.between: missing"},
        {"no road texture", "/road/texture", "null", "road.texture: expected an object"},
        {"no walls", "/walls", "{}", "walls.texture: missing"},
        {"seed as a word", "/walls/texture/seed", "\"sandstone\"", "walls.texture.seed: expected an integer"},
        {"line colour past white", "/road/texture/lines", "[1.2, 1.0, 1.0]", "road.texture.lines: must be a colour within 0..1"},
        {"a colour of two", "/ground/propTexture/rock", "[0.5, 0.5]", "ground.propTexture.rock: expected [x, y, z]"},
        {"half an extra surface", "/ground/propTexture/extra", "{\"dark\": [0.1, 0.2, 0.1]}",
         "ground.propTexture.extra.light: missing"},
        {"dust past opaque", "/ground/dust/opacity", "1.5", "ground.dust.opacity: must be within 0..1"},
        {"no dust", "/ground/dust", "null", "ground.dust: expected an object"},
        {"flecks of no size", "/ground/texture/flecks/cells", "0", "ground.texture.flecks.cells: must be within 1..4096"},
        {"a typo in a drift", "/road/texture/drift",
         "{\"colour\": [0.6, 0.5, 0.4], \"seed\": 9, \"from\": 0.6, \"to\": 0.9, \"opacity\": 0.6, \"depth\": 1}",
         "road.texture.drift: unknown key 'depth'"},
        {"a drift backwards", "/road/texture/drift",
         "{\"colour\": [0.6, 0.5, 0.4], \"seed\": 9, \"from\": 0.9, \"to\": 0.6, \"opacity\": 0.6}",
         "road.texture.drift.to: must be above from"},
        {"blocks without their size", "/walls/texture/blocks", "{\"rows\": 4}", "walls.texture.blocks.perRow: missing"},
        {"a cap as a word", "/walls/texture/cap", "\"white\"", "walls.texture.cap: expected an object"},
        {"no bands", "/walls/texture/bands", "0", "walls.texture.bands: must be within 1..64"},
        {"ripples as a count", "/ground/texture/ripples", "24", "ground.texture.ripples: expected an object"},
    }, "maps/forest.json");
}

TEST(RaceContentTest, TheShippedMapsAndTracksLoad) {
    // This loads all the maps and their tracks at once, so one bad shipped file fails the test
    // here with its message.
    auto content = RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(content.ok()) << content.error().message;
    for (int map = 0; map < 3; ++map) {
        for (const MapSettings::TrackSlot& slot : content.value().map(map).tracks) {
            // A level may not ask for more rivals than its track has start slots to put them in.
            EXPECT_LE(static_cast<std::size_t>(slot.rivals), content.value().track(slot.track).aiSlots.size());
        }
        // Each map its own sky and fog.
        for (int other = 0; other < map; ++other) {
            // Each map is compared with those before it: 1 with 0, then 2 with 0 and with 1, which
            // covers the three pairs once.
            EXPECT_NE(content.value().map(map).look.fog, content.value().map(other).look.fog) << map << " and " << other;
            EXPECT_NE(content.value().map(map).look.sky, content.value().map(other).look.sky) << map << " and " << other;
            EXPECT_NE(content.value().map(map).menuCard, content.value().map(other).menuCard) << map << " and " << other;
        }
    }
}

TEST(RaceContentTest, EveryResultRowOfTheShippedMapsShowsAnAmountOfAtLeastZero) {
    auto content = RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(content.ok()) << content.error().message;
    for (int map = 0; map < 3; ++map) {
        SCOPED_TRACE(map);
        const MapSettings::Objectives& o = content.value().map(map).objectives;
        // One index walks both lists, so credits needs at least as many entries as coins.
        for (std::size_t i = 0; i < o.coins.size(); ++i) {
            EXPECT_GE(o.coins[i], 0);
            EXPECT_GE(o.credits[i], 0);
        }
        // Only map 0 has the reduced payout, so its first pair needs at least 500 coins and 30
        // credits.
        if (map == 0) {
            // The best-time track's third place pays the first pair less 500 coins and 30 credits.
            EXPECT_GE(o.coins[0] - 500, 0);
            // A reward of 30 credits leaves 0 and passes; 29 would leave -1 and fail.
            EXPECT_GE(o.credits[0] - 30, 0);
        }
    }
}

/// A copy of the shipped data folder that a test may break.
class DataCopy {
public:
    // The process id keeps test programs running side by side out of each other's folder. Within
    // one process the name is the same each time, so two copies must not be alive together: the
    // second would wipe the first.
    DataCopy() : m_folder(std::filesystem::temp_directory_path() / ("dunestrike-data-" + std::to_string(::getpid()))) {
        // A folder left over from a killed run with the same id has to go first, because the copy
        // reports an error for a file that already exists.
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(DUNESTRIKE_DATA_DIR, m_folder, std::filesystem::copy_options::recursive);
    }
    // A failed ASSERT leaves a test by a plain return, so the folder is removed then too.
    ~DataCopy() { std::filesystem::remove_all(m_folder); }
    const std::filesystem::path& folder() const { return m_folder; }
    // Replaces the file's whole text. The stream is a temporary that closes at the end of the
    // statement, so the text is written out before the next read.
    void write(const std::string& file, const std::string& text) const { std::ofstream(m_folder / file) << text; }

private:
    std::filesystem::path m_folder;
};

TEST(RaceContentTest, ReadsAMapOnlyWhenAskedAndEachFileOnce) {
    const DataCopy data;
    data.write("maps/snow.json", "{ broken");
    // An empty list is well-formed JSON but no track, so map 1 gets through its own file and fails
    // on a track it names.
    data.write("tracks/desert_mesa_ring.json", "[]");
    RaceContent content(data.folder());
    // The forest race never reads the broken snow and desert files.
    ASSERT_TRUE(content.loadCars().ok());
    // Map 0 is the forest, 1 the desert and 2 the snow, as the file names in the errors show.
    ASSERT_TRUE(content.loadMap(0).ok());
    EXPECT_NE(content.findMap(0), nullptr);
    const ds::Status snow = content.loadMap(2);
    ASSERT_FALSE(snow.ok());
    EXPECT_THAT(snow.error().message, HasSubstr("snow.json"));
    // A map that failed to load cannot be found afterwards, so a caller gets null and never a
    // half-read map.
    EXPECT_EQ(content.findMap(2), nullptr);
    EXPECT_THAT(content.loadMap(1).error().message, HasSubstr("desert_mesa_ring.json"));

    // Read once: mending or breaking a file later changes nothing for this content...
    data.write("maps/snow.json", "{}");
    data.write("maps/forest.json", "{ broken");
    EXPECT_FALSE(content.loadMap(2).ok());
    // The forest file on disk is broken by now, so this can succeed only with what the first load
    // kept.
    EXPECT_TRUE(content.loadMap(0).ok());
    // ...and a content made afterwards (the next run) reads the files afresh.
    RaceContent next(data.folder());
    EXPECT_THAT(next.loadMap(0).error().message, HasSubstr("forest.json"));
    // Loading everything at once takes in the broken files too, and one is enough to refuse the
    // whole.
    EXPECT_FALSE(RaceContent::load(data.folder()).ok());
}

TEST(RaceContentTest, EachEngineHasItsOwnContent) {
    const DataCopy data;
    ds::Engine first, second;
    RaceContent installed(data.folder());
    // The engine is given the address and no copy is made: the next check gets this very object
    // back.
    RaceContent::install(first, &installed);
    EXPECT_EQ(&RaceContent::of(first), &installed);
    // An engine with none installed makes its own on the data folder, shared with no other.
    RaceContent& own = RaceContent::of(second);
    EXPECT_NE(&own, &installed);
    // A second request has to find the content made by the first, or references held by different
    // callers would point at different data.
    EXPECT_EQ(&RaceContent::of(second), &own);
    ds::Engine third;
    // Both engines are still alive here, so different addresses do mean different objects.
    EXPECT_NE(&RaceContent::of(third), &own);
}

TEST(TrackPathTest, SamplesTheSplineThroughItsPointsAndSlowsForBends) {
    auto track = parseTrack(squareTrack(), "square.json");
    ASSERT_TRUE(track.ok());
    const TrackPath path = TrackPath::make(track.value());
    EXPECT_GT(path.length(), 300.0f);
    EXPECT_LT(path.length(), 450.0f);  // the curve swings a little wide of the corners
    // The course begins at the first point listed, [0, 0], and at height 0, as squareTrack gives
    // no height profile.
    EXPECT_NEAR(glm::distance(path.at(0.0f).position, ds::Vec3(0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(path.at(1.0f).position, path.at(0.0f).position), 0.0f, 1e-2f);  // closed
    EXPECT_NEAR(path.at(0.0f).width, 12.0f, 1e-4f);
    // The arguments are the speed limit and the cornering grip. With a limit of 40, a slowest
    // target below 30 shows that the bends, not the limit, set the speed there.
    const ds::RacingLine line = path.racingLine(40.0f, 9.0f);
    // Starts far above any target, so the first point replaces it.
    float slowest = 1e9f;
    for (const auto& p : line.points()) slowest = std::min(slowest, p.targetSpeed);
    EXPECT_LT(slowest, 30.0f);
}

TEST(TrackBuilderTest, MakesAnInactiveTrackWithEverythingTheRulesLookFor) {
    ds::Engine engine;
    auto track = parseTrack(squareTrack(), "square.json");
    ASSERT_TRUE(track.ok());
    // Declared outside the block so that it can still be read once the construction batch has
    // closed.
    TrackBuilder::Built built;
    {
        ds::Engine::ConstructionBatch batch(engine);
        ds::SceneObject& parent = engine.createObject("Tracks");
        TrackBuilder::Slot slot;
        // Map and level get different numbers, so a mix-up of the two would show in the checks on
        // the finish line.
        slot.mapIndex = 2;
        slot.levelIndex = 5;
        // squareTrack has a single start slot, so one rival is all it can hold.
        slot.rivals = 1;
        // The slot holds only the address, so the team has to stay alive until the build is done.
        slot.team = &AiCarTemplate::shippedTeam(engine, 2);
        slot.raceLevel = true;
        built = TrackBuilder::build(engine.activeScene(), parent, track.value(), slot);
    }
    ds::SceneObject& root = built.controller->object();
    // The track comes out switched off, which is why the searches below pass true: they have to
    // reach objects under an inactive root.
    EXPECT_FALSE(root.activeSelf());
    EXPECT_EQ(built.finishLine->mapIndex, 2);
    EXPECT_EQ(built.finishLine->levelIndex, 5);
    EXPECT_TRUE(built.finishLine->isAI_Level);
    ASSERT_NE(built.lapLine, nullptr);
    ASSERT_EQ(built.rivals.size(), 1u);
    // The controller keeps its rivals in numbered fields. With one rival asked for, the first is
    // filled and the second stays empty.
    EXPECT_EQ(built.controller->AI_Car_1.get(), built.rivals[0]);
    EXPECT_EQ(built.rivals[0]->name(), AiCarTemplate::shippedTeam(engine, 2).rivals[0].name);
    EXPECT_FALSE(built.controller->AI_Car_2);
    EXPECT_NE(built.rivals[0]->getComponentInChildren<game::Checking_CAR>(true), nullptr);
    EXPECT_NE(built.controller->SpawnPoint.get(), nullptr);

    std::map<std::string, int> tags;
    for (const ds::Collider* c : root.getComponentsInChildren<ds::Collider>(true)) {
        // Counts colliders, not objects. A tag that no collider has reads as 0 in the checks below
        // and fails them, since indexing the map adds it with that count.
        ++tags[c->object().tag()];
        if (c->isTrigger) {
            EXPECT_EQ(c->object().layer(), 2) << c->object().name();  // rays do not see volumes
        }
    }
    EXPECT_EQ(tags["OBSTACLE"], 1);
    EXPECT_EQ(tags["DESTROY_TRIGGER"], 1);
    EXPECT_EQ(tags["OutOfBounds"], 1);
    EXPECT_EQ(tags["AI_TRIGGER"], 1);
    EXPECT_GE(tags["CenterPoint"], 5);
    EXPECT_NE(root.getComponentInChildren<game::Obstacle_Check>(true), nullptr);
    EXPECT_NE(root.getComponentInChildren<game::Destroy_Checking>(true), nullptr);

    const TrackInfo* info = root.getComponent<TrackInfo>();
    ASSERT_NE(info, nullptr);
    // The lap line lies behind the start: the finish opens on the third pass of the line.
    EXPECT_EQ(info->finishPasses, 3);
    // Take a lap of 400 m: the spawn at 0.05 lies 20 m in and the finish at 0, so three laps less
    // the stretch before the spawn leave 1200 - 20 = 1180 m to drive.
    EXPECT_NEAR(info->courseLength(), 3.0f * info->lapLength - info->spawnDistance, 1.0f);
}

// A track the scene does not race holds no road or wall mesh until it is shown; shown, the car
// finds the road under it as on a track built with its surfaces.
TEST(TrackBuilderTest, ATrackNotRacedMakesItsRoadWhenFirstShown) {
    ds::Engine engine;
    auto track = parseTrack(squareTrack(), "square.json");
    ASSERT_TRUE(track.ok());
    // Steps the engine once so that the physics has taken in the track just switched on, then
    // casts a ray from 3 m above the spawn straight down for 10 m. Gives the height of the road,
    // or -1000 when the ray meets nothing or something other than the road.
    const auto roadHit = [&engine](const TrackBuilder::Built& built) {
        const ds::Vec3 spawn = built.controller->SpawnPoint->transform().position();
        engine.runFrame(ds::Time::kFixedDeltaTime);
        const ds::RaycastHit hit = ds::Physics::raycast(engine, spawn + ds::Vec3{0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f);
        return hit && hit.collider->object().name() == "Road" ? hit.point.y : -1000.0f;
    };
    // The raced track's height comes first, then that of the track shown later.
    float heights[2] = {};
    for (const bool raced : {true, false}) {
        SCOPED_TRACE(raced ? "raced" : "shown later");
        TrackBuilder::Slot slot;
        slot.raced = raced;
        const TrackBuilder::Built built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track.value(), slot);
        ds::SceneObject& root = built.controller->object();
        const auto& road = *root.find("Road")->getComponent<ds::MeshCollider>();
        // The collider is there in both cases; only its mesh waits, so it is null until the track
        // is shown.
        EXPECT_EQ(road.sharedMesh != nullptr, raced);
        EXPECT_EQ(root.find("Walls")->getComponent<ds::MeshCollider>()->sharedMesh != nullptr, raced);
        root.setActive(true);
        // For the track not raced, switching the root on is what made this mesh.
        ASSERT_NE(road.sharedMesh, nullptr);
        heights[raced ? 0 : 1] = roadHit(built);
        // Both tracks stand in the same place in one scene, so the first must be off again or its
        // road would answer the second one's ray.
        root.setActive(false);
    }
    // Two misses would both read -1000 and compare equal, so a real hit is demanded first.
    EXPECT_GT(heights[0], -1000.0f);
    EXPECT_EQ(heights[1], heights[0]);
}

// The windowed nearest-point search finds its segments by a binary search of the arc lengths;
// it must pick exactly the segments the walk along them picks, or a race would change. Checked on
// every shipped course, at hints all round it and where a window's end falls within a rounding of
// a segment's end (there the float walk and the exact arcs can disagree).
TEST(TrackPathTest, WindowedSearchesMeasureTheSegmentsTheWalkMeasures) {
    auto content = RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(content.ok()) << content.error().message;
    int checked = 0;
    for (int map = 0; map < 3; ++map) {
        for (const MapSettings::TrackSlot& slot : content.value().map(map).tracks) {
            SCOPED_TRACE(slot.track);
            const TrackSettings& track = content.value().track(slot.track);
            const ds::RacingLine line = TrackPath::make(track).racingLine(track.maxSpeed, track.cornerGrip);
            const auto points = line.points();
            // Compares the first segment and the count, which together fix the set of segments a
            // search measures.
            const auto same = [&](float hint, float window) {
                const ds::RacingLine::Window fast = line.windowAround(hint, window);
                const ds::RacingLine::Window walk = line.windowByWalk(hint, window);
                ++checked;
                return fast.first == walk.first && fast.count == walk.count;
            };
            for (const float window : {15.0f, 40.0f, 95.0f}) {
                // Starts 50 m before the line and runs 50 m past its end, so hints off either end
                // are tried as well.
                for (float hint = -50.0f; hint < line.length() + 50.0f; hint += 7.3f) {
                    ASSERT_TRUE(same(hint, window)) << "hint " << hint << ", window " << window;
                }
                // Windows ending on a segment's end, and a few roundings either side of it (on
                // every third segment: the walk is slow in a debug build).
                if (window > 50.0f) continue;
                float arc = 0.0f;
                // A closed line has one segment more, from the last point back to the first; the
                // remainder in the index below closes it.
                const std::size_t segments = line.closed() ? points.size() : points.size() - 1;
                for (std::size_t i = 0; i < segments; ++i) {
                    // Added before the skip below, because the arc must count the segments that
                    // are passed over too.
                    arc += glm::length(points[(i + 1) % points.size()].position - points[i].position);
                    if (i % 3 != 0) continue;
                    // With this hint the far end of the window, hint plus window, falls on the end
                    // of segment i.
                    float hint = arc - window;
                    // Two floats down and then five tries going up test the hint at -2, -1, 0, +1
                    // and +2 roundings.
                    for (int k = 0; k < 2; ++k) hint = std::nextafter(hint, -1e9f);
                    for (int k = 0; k < 5; ++k, hint = std::nextafter(hint, 1e9f)) {
                        ASSERT_TRUE(same(hint, window)) << "segment " << i << ", window " << window;
                    }
                }
            }
        }
    }
    // Loops over empty lists would pass without comparing anything, so the number of comparisons
    // is checked as well.
    EXPECT_GT(checked, 50000);
}

}  // namespace
}  // namespace scenes
