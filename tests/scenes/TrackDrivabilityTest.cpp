/*
 * Judges from geometry whether a car can get round a course, without driving one.
 * drivabilityFaults turns a parsed track into a list of fault lines; it is tried on fixtures
 * spoiled in one way each, to show that it finds faults, and then has to come back empty for the
 * shipped tracks. Those tracks are also built in an engine to see that their checkpoints lie on
 * the road in even steps. The last test sets the length of the lap races against the top speed of
 * the fastest car.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/CarController.h"
#include "race/Track_Controller.h"
#include "scenes/CarTemplates.h"
#include "scenes/JsonFields.h"
#include "scenes/RaceCarTemplates.h"
#include "scenes/RaceContent.h"
#include "scenes/TrackBuilder.h"
#include "scenes/TrackInfo.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"

#ifndef DUNESTRIKE_DATA_DIR
#define DUNESTRIKE_DATA_DIR "data"
#endif

namespace scenes {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr float kMinWidth = 12.0f;        // m: two cars abreast with room to pass an obstacle
constexpr float kWallClearance = 6.0f;    // m between the walls of two stretches side by side
constexpr float kBesideRoad = 1.0f;       // m past the edge a placement may reach
constexpr float kRunOff = 100.0f;         // m of road past the finish of an open course
constexpr float kMaxGradient = 0.08f;     // rise per metre
constexpr float kCarHalfWidth = 1.0f;     // m
// m, and like the car's half width it is added to an offset to get the outer edge.
constexpr float kObstacleHalfWidth = 0.8f;

/// Everything that keeps a car from driving a course, as one line each; empty when it drives.
std::vector<std::string> drivabilityFaults(const TrackSettings& track) {
    std::vector<std::string> faults;
    const TrackPath path = TrackPath::make(track);
    const auto& points = path.points();
    const std::vector<float>& widths = path.widths();
    const std::size_t n = points.size();
    // Distance of each point from the first, summed over the straight steps between points with
    // their height included. The overlap and gradient checks work in these metres.
    std::vector<float> along(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::distance(points[i], points[i - 1]);
    const float length = path.length();

    if (track.lapLine >= 0.0f && !track.closed) faults.push_back("a lap line on a course that does not close");
    const float narrowest = *std::min_element(widths.begin(), widths.end());
    if (narrowest < kMinWidth) faults.push_back(fmt::format("the road narrows to {:.1f} m", narrowest));

    // Two stretches of road far apart along the course must not come close on the ground.
    const float cell = 40.0f;
    // Points are sorted into 40 m squares so that each is compared only with those in the nine
    // squares round it. That finds pairs up to one cell apart, so the cell must not be smaller
    // than the clearance needed: 40 m serves roads up to 34 m wide, as 34 + 6 = 40.
    std::map<std::pair<int, int>, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i < n; ++i) {
        // Rounds down, since a plain cast rounds towards zero and would put -10 and 10 in the same
        // square.
        grid[{static_cast<int>(std::floor(points[i].x / cell)), static_cast<int>(std::floor(points[i].z / cell))}].push_back(i);
    }
    bool overlapped = false;
    for (std::size_t i = 0; i < n && !overlapped; ++i) {
        const int cx = static_cast<int>(std::floor(points[i].x / cell)), cz = static_cast<int>(std::floor(points[i].z / cell));
        for (int gx = cx - 1; gx <= cx + 1 && !overlapped; ++gx) {
            for (int gz = cz - 1; gz <= cz + 1 && !overlapped; ++gz) {
                const auto it = grid.find({gx, gz});
                if (it == grid.end()) continue;
                for (std::size_t j : it->second) {
                    // Takes each pair once and never a point with itself.
                    if (j <= i) continue;
                    float apart = along[j] - along[i];
                    // On a loop the shorter way round counts: points at 10 m and 1190 m of a 1200
                    // m lap are 20 m apart, not 1180.
                    if (track.closed) apart = std::min(apart, length - apart);
                    // Two 12 m stretches need 0.5 * 24 + 6 = 18 m between their centres, and are
                    // compared only when at least 54 m of road lies between them.
                    const float need = 0.5f * (widths[i] + widths[j]) + kWallClearance;
                    // Neighbours along the road are close on the ground by nature.
                    if (apart < 3.0f * need) continue;
                    // Height is left out, so a road passing over itself counts as meeting itself.
                    const float d = glm::distance(ds::Vec2(points[i].x, points[i].z), ds::Vec2(points[j].x, points[j].z));
                    if (d < need) {
                        faults.push_back(fmt::format("the road meets itself at {:.0f} m and {:.0f} m ({:.1f} m apart)", along[i],
                                                     along[j], d));
                        // The break leaves only the innermost loop; the flag ends the other three,
                        // so one crossing gives one fault and not a line for each close pair.
                        overlapped = true;
                        break;
                    }
                }
            }
        }
    }

    for (std::size_t i = 1; i < n; ++i) {
        const float run = along[i] - along[i - 1];
        // Two points in the same place have no run to divide by and are passed over. Only the
        // first steep step is reported.
        if (run > 0.0f && std::abs(points[i].y - points[i - 1].y) / run > kMaxGradient) {
            faults.push_back(fmt::format("a gradient over {:.0f} % at {:.0f} m", kMaxGradient * 100.0f, along[i]));
            break;
        }
    }

    // On an open course of 2000 m a finish at 0.96 leaves 80 m, short of the 100 m wanted.
    if (!track.closed && (1.0f - track.finish) * length < kRunOff) {
        faults.push_back(fmt::format("{:.0f} m of road past the finish", (1.0f - track.finish) * length));
    }
    // Asked of open courses only: on a loop the start normally lies just past the finish and the
    // car comes round to it.
    if (!track.closed && track.spawn.at >= track.finish) faults.push_back("the start lies past the finish");

    // Measures each placement against the road's width at that very spot, as the width may change
    // along the course. On a 12 m road a car may stand 6 m off the centre, since 6 + 1 just
    // reaches the 7 m allowed.
    const auto check = [&](const char* kind, const std::vector<TrackPlacement>& places, float halfSize) {
        for (std::size_t i = 0; i < places.size(); ++i) {
            const float half = 0.5f * path.at(places[i].at).width;
            if (std::abs(places[i].offset) + halfSize > half + kBesideRoad) {
                faults.push_back(fmt::format("{}[{}] stands {:.1f} m off the centre of a {:.1f} m road", kind, i,
                                             places[i].offset, 2.0f * half));
            }
        }
    };
    check("spawn", {track.spawn}, kCarHalfWidth);
    check("aiSlots", track.aiSlots, kCarHalfWidth);
    check("obstacles", track.obstacles, kObstacleHalfWidth);
    // Targets and boosts have no size here, so only their centres are held to the limit.
    check("destroyTargets", track.destroyTargets, 0.0f);
    check("boosts", track.boosts, 0.0f);
    for (std::size_t i = 0; i < track.obstacles.size(); ++i) {
        // A car gets by on one side or the other without touching it.
        const float half = 0.5f * path.at(track.obstacles[i].at).width;
        // The room on the obstacle's near side; the next value is the far side. On a 12 m road
        // with an offset of 4 they are 6 - 4 - 0.8 = 1.2 m and 6 + 4 - 0.8 = 9.2 m.
        const float gap = half - std::abs(track.obstacles[i].offset) - kObstacleHalfWidth;
        const float other = half + std::abs(track.obstacles[i].offset) - kObstacleHalfWidth;
        // The wider side has to leave 3 m: the car's 2 m and one to spare.
        if (std::max(gap, other) < 2.0f * kCarHalfWidth + 1.0f) faults.push_back(fmt::format("obstacles[{}] blocks the road", i));
    }
    return faults;
}

/// The built track's checkpoints, as distances along its racing line from the start.
std::vector<float> checkpointDistances(const TrackSettings& track, float& spacingOut, float& offRoad) {
    ds::Engine engine;
    TrackBuilder::Built built;
    {
        ds::Engine::ConstructionBatch batch(engine);
        built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, TrackBuilder::Slot{});
    }
    const TrackInfo* info = built.controller->object().getComponent<TrackInfo>();
    const TrackPath path = TrackPath::make(track);
    std::vector<float> out;
    // Starts at 0 and only grows, so it ends as the metres by which the worst checkpoint lies past
    // the edge, or 0 when none does.
    offRoad = 0.0f;
    ds::SceneObject* holder = built.controller->object().find("Checkpoints");
    // With no holder the loop does not run and the list stays empty, which the caller's demand for
    // ten checkpoints catches.
    for (std::size_t i = 0; holder != nullptr && i < holder->childCount(); ++i) {
        const ds::Vec3 p = holder->child(i).transform().position();
        const ds::RacingLine::Location on = info->racingLine.nearest(p);
        out.push_back(on.distance);
        // Taken flat, so a checkpoint set above or below the line does not count as off the road.
        const ds::Vec2 flat{p.x - on.position.x, p.z - on.position.z};
        // The distance found on the racing line is used to look up the width on the path, so the
        // two have to measure the course alike.
        offRoad = std::max(offRoad, glm::length(flat) - 0.5f * path.atDistance(on.distance).width);
    }
    spacingOut = track.checkpointSpacing;
    return out;
}

TrackSettings fixture(const char* json) {
    auto parsed = parseTrack(nlohmann::json::parse(json), "fixture.json");
    // Records a bad fixture and goes on with a default track, as an ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(parsed.ok()) << parsed.error().message;
    return parsed.ok() ? std::move(parsed).value() : TrackSettings{};
}

TEST(TrackDrivabilityTest, FindsTheFaultsThatStopACar) {
    // A loop of 1.2 km that drives; each row spoils one thing of it.
    const char* base = R"({"schemaVersion": 1, "name": "Fixture",
        "course": {"closed": true, "points": [[0, 0], [0, 300], [300, 300], [300, 0]], "width": 14},
        "finish": 0, "spawn": {"at": 0.03}, "aiSlots": [{"at": 0.02, "offset": -3.5}],
        "obstacles": [{"at": 0.3, "offset": 4}], "destroyTargets": [0.5], "boosts": [0.7]})";
    // The base must have no fault of its own, or a row could pass on a fault it did not cause.
    EXPECT_THAT(drivabilityFaults(fixture(base)), IsEmpty());
    const struct {
        const char* name;
        const char* path;
        const char* value;
        const char* fault;
    } rows[] = {
        // The far side folded back to cross the near one.
        {"self-overlap", "/course/points", "[[0, 0], [0, 300], [300, 300], [300, 150], [-100, 150], [-100, -60]]",
         "the road meets itself"},
        {"narrow road", "/course/width", "9", "the road narrows to 9.0 m"},
        {"obstacle in the wall", "/obstacles/0/offset", "7.5", "obstacles[0] stands 7.5 m off the centre"},
        {"target off the road", "/destroyTargets/0", "{\"at\": 0.5, \"offset\": -12}", "destroyTargets[0] stands -12.0 m"},
        {"rival on the verge", "/aiSlots/0/offset", "8", "aiSlots[0] stands 8.0 m"},
        {"open course with a lap line", "/course/closed", "false", "a lap line on a course that does not close"},
        {"wall of a hill", "/course/height", "[[0, 0], [0.1, 0], [0.11, 6], [1, 6]]", "a gradient over 8 %"},
        {"no run-off", "/finish", "0.99", "m of road past the finish"},
    };
    // The rows' values are legal for the parser but cannot be driven. On the 14 m road, for one,
    // an obstacle at 7.5 reaches 7.5 + 0.8 = 8.3 m, past the 8 m allowed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json json = nlohmann::json::parse(base);
        json[nlohmann::json::json_pointer(row.path)] = nlohmann::json::parse(row.value);
        // Two rows need a second change, found by their names here, so a renamed row must be
        // renamed in these lines too. The base has no lap line to complain of, and run-off is
        // asked only of an open course.
        if (std::string(row.name) == "open course with a lap line") json["lapLine"] = 0.5;
        if (std::string(row.name) == "no run-off") json["course"]["closed"] = false;
        auto parsed = parseTrack(json, "fixture.json");
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        // Looks for the fault among others, because one change may cause several: opened up, the
        // base course also has its start past its finish.
        EXPECT_THAT(drivabilityFaults(parsed.value()), testing::Contains(HasSubstr(row.fault)));
    }
}

/// km/h: the top speed of the garage's last (fastest) car as a race on `map` builds it.
float fastestCarTopSpeed(const MapSettings& map) {
    // Declared before the engine and outside its block, because the engine is handed a bare
    // pointer and the store has to outlive it.
    const std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    float fastest = 0.0f;
    {
        ds::Engine engine;
        // Comes before any car is built, so that the cars find this empty store and not one with
        // saved settings.
        ds::installPrefs(engine, store.get());
        ds::Engine::ConstructionBatch batch(engine);
        RaceCarTemplates::registerAll(engine, map);
        for (int car = 0; car < CarTemplates::kCarCount; ++car) {
            ds::SceneObject& built = RaceCarTemplates::build(engine.activeScene(), car, map);
            // A car with no controller on its root is passed over. Were that true of all of them
            // the result would be 0, which the caller refuses.
            if (const auto* controller = built.getComponent<ds::CarController>()) {
                fastest = std::max(fastest, controller->maxForwardSpeedKmh);
            }
        }
    }
    return fastest;
}

TEST(TrackDrivabilityTest, EveryShippedTrackDrivesAndEachLevelHasACourseOfItsOwn) {
    auto loaded = RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const RaceContent& content = loaded.value();

    std::set<std::string> used;
    std::vector<const std::vector<ds::Vec2>*> courses;
    for (int map = 0; map < 3; ++map) {
        for (const MapSettings::TrackSlot& slot : content.map(map).tracks) {
            // The insert reports false for a name already there, which means two levels share one
            // track file.
            EXPECT_TRUE(used.insert(slot.track).second) << slot.track << " serves two levels";
            const std::vector<ds::Vec2>& points = content.track(slot.track).points;
            // Compares the points themselves, so a course copied under another name is caught as
            // well.
            for (const auto* other : courses) EXPECT_NE(*other, points) << slot.track << " repeats a course";
            courses.push_back(&points);
        }
    }
    // Every file shipped is a level's track: none left behind from an older layout.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(DUNESTRIKE_DATA_DIR) / "tracks")) {
        // The slots name a track without its extension, so the file's stem is what must be in the
        // set.
        EXPECT_TRUE(used.contains(entry.path().stem().string())) << entry.path() << " is no level's track";
    }

    for (const std::string& name : used) {
        SCOPED_TRACE(name);
        const TrackSettings& track = content.track(name);
        EXPECT_THAT(drivabilityFaults(track), IsEmpty());
        float spacing = 0.0f, offRoad = 0.0f;
        const std::vector<float> checkpoints = checkpointDistances(track, spacing, offRoad);
        // Makes sure the loop below has steps to check.
        ASSERT_GE(checkpoints.size(), 10u);
        EXPECT_LE(offRoad, 0.0f) << "a checkpoint lies off the road";
        const float lap = TrackPath::make(track).length();
        for (std::size_t i = 1; i < checkpoints.size(); ++i) {
            // In order and evenly spaced along the line (round the seam of a closed one): a respawn
            // puts the car back where it was.
            float step = checkpoints[i] - checkpoints[i - 1];
            // Past the seam of a loop the distance starts again from 0: on a 1200 m lap a step
            // from 1190 to 10 gives -1180, and adding the lap makes it 20. A small step backwards
            // is left negative and fails the check below.
            if (track.closed && step < -0.5f * lap) step += lap;
            EXPECT_NEAR(step, spacing, 0.1f * spacing) << "checkpoint " << i;
        }
    }
}

TEST(TrackDrivabilityTest, TheLapsOfALapCourseOutlastTheTimeBeforeItsFinishOpens) {
    auto loaded = RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    // From km/h to m/s, so that metres divided by it give seconds.
    const float topSpeed = fastestCarTopSpeed(loaded.value().map(2)) / 3.6f;
    // A speed of 0 would make the race time below infinite and let the test pass, so a believable
    // car is demanded first: over 40 m/s, which is 144 km/h.
    ASSERT_GT(topSpeed, 40.0f);
    // The lap tracks: map 2's third (one lap, the finish opens after 180 s) and last (two, 300 s).
    const struct {
        // Counted from 0, so 2 is the third track.
        int level;
        int laps;
        float opensAfter;
    } lapLevels[] = {{2, 1, 180.0f}, {5, 2, 300.0f}};
    for (const auto& level : lapLevels) {
        const TrackSettings& track = loaded.value().track(loaded.value().map(2).tracks[static_cast<std::size_t>(level.level)].track);
        SCOPED_TRACE(track.name);
        ASSERT_TRUE(track.closed);
        // A negative lap line stands for none.
        ASSERT_GE(track.lapLine, 0.0f);
        ds::Engine engine;
        TrackBuilder::Built built;
        {
            ds::Engine::ConstructionBatch batch(engine);
            TrackBuilder::Slot slot;
            slot.mapIndex = 2;
            slot.levelIndex = level.level;
            built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, slot);
        }
        const TrackInfo* info = built.controller->object().getComponent<TrackInfo>();
        // The lap line counts on the way to the finish, so the race is its laps and no more.
        EXPECT_EQ(info->finishPasses, level.laps);
        // Top speed all the way is the shortest a race can take, so a real one lasts longer still.
        // At 50 m/s the two-lap race would need more than 300 * 50 = 15000 m.
        EXPECT_GT(info->courseLength() / topSpeed, level.opensAfter)
            << info->courseLength() << " m at " << topSpeed * 3.6f << " km/h";
    }
}

}  // namespace
}  // namespace scenes
