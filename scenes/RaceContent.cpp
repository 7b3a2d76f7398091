/*
 * Reads the car roster, maps and tracks from the data folder and keeps each part with the outcome
 * of its single read. `loadCars` and `loadMap` do the reading and return a status; `findCars` and
 * `findMap` call them on demand, log a refusal and give null. `load` reads everything at once and
 * stops at the first error. `of` supplies the engine's instance, using the folder chosen by
 * `dataDirectory`. The const `map` reads nothing, so `loadMap` must have succeeded before it.
 */
#include "scenes/RaceContent.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {
// The folder of the running program, or empty where the system does not say (the browser).
std::filesystem::path programFolder() {
    std::error_code ec;
    // The link names the running binary: /opt/game/bin/race gives /opt/game/bin. Passing `ec`
    // turns a failure into an empty path instead of an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}
}  // namespace

RaceContent::RaceContent(std::filesystem::path dataDir) : m_dataDir(std::move(dataDir)) {}

// The strict way in: the caller gets complete content or the first error, never a partly read
// object.
ds::Result<RaceContent> RaceContent::load(const std::filesystem::path& dataDir) {
    RaceContent content(dataDir);
    if (ds::Status s = content.loadAll(); !s.ok()) return s.error();
    return content;
}

ds::Status RaceContent::loadCars() {
    if (m_carsPart.tried) return m_carsPart.status;
    // Marked before reading, so a failure is remembered too: later calls return the same status
    // without touching the disk again.
    m_carsPart.tried = true;
    auto cars = CarRoster::load(m_dataDir);
    if (cars.ok()) {
        m_cars = std::move(cars).value();
    } else {
        m_carsPart.status = cars.error();
    }
    return m_carsPart.status;
}

ds::Status RaceContent::loadMap(int mapIndex) {
    DS_ASSERT(mapIndex >= 0 && mapIndex < static_cast<int>(kMapFiles.size()), "a map index is 0..2");
    const std::size_t m = static_cast<std::size_t>(mapIndex);
    Part& part = m_mapParts[m];
    if (part.tried) return part.status;
    part.tried = true;
    // A lambda lets each early return end up in `part.status` through the one assignment below it.
    const auto read = [&]() -> ds::Status {
        const std::filesystem::path file = m_dataDir / "maps" / (std::string(kMapFiles[m]) + ".json");
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        auto map = parseMap(json.value(), file.string());
        if (!map.ok()) return map.error();
        MapSettings settings = std::move(map).value();
        for (std::size_t t = 0; t < MapSettings::kTrackCount; ++t) {
            const MapSettings::TrackSlot& slot = settings.tracks[t];
            // Tracks are shared by name across slots and maps, so each is parsed once. Those
            // already added stay in `m_tracks` even if this map is refused further on.
            if (m_tracks.contains(slot.track)) continue;
            const std::filesystem::path trackFile = m_dataDir / "tracks" / (slot.track + ".json");
            auto trackJson = JsonFields::readFile(trackFile);
            if (!trackJson.ok()) {
                // A track file that cannot be read is reported with the map file and slot that
                // asked for it, since the track name comes from there.
                return JsonFields::lineError(fmt::format("{}: tracks[{}]: {}", file.string(), t, trackJson.error().message));
            }
            auto track = parseTrack(trackJson.value(), trackFile.string());
            if (!track.ok()) return track.error();
            m_tracks.emplace(slot.track, std::move(track).value());
        }
        // A separate pass, because the loop above skips tracks that are already loaded, and their
        // slots need this check as well. By now `at` finds every track. With 4 start slots, 4
        // rivals pass and 5 are refused.
        for (std::size_t t = 0; t < MapSettings::kTrackCount; ++t) {
            const MapSettings::TrackSlot& slot = settings.tracks[t];
            if (static_cast<std::size_t>(slot.rivals) > m_tracks.at(slot.track).aiSlots.size()) {
                return JsonFields::lineError(fmt::format(
                    "{}: tracks[{}].rivals: {} computer cars, but track '{}' has {} start slots", file.string(), t,
                    slot.rivals, slot.track, m_tracks.at(slot.track).aiSlots.size()));
            }
        }
        // Stored only after all checks, so a refused map never leaves half-filled settings here.
        m_maps[m] = std::move(settings);
        return ds::okStatus();
    };
    part.status = read();
    return part.status;
}

ds::Status RaceContent::loadAll() {
    // The cars first, then the maps in order: the first refusal is the one a player is shown.
    if (ds::Status s = loadCars(); !s.ok()) return s;
    // Parts read earlier answer from their stored status, so calling this after single loads
    // repeats no reading.
    for (int m = 0; m < static_cast<int>(kMapFiles.size()); ++m) {
        if (ds::Status s = loadMap(m); !s.ok()) return s;
    }
    return ds::okStatus();
}

const MapSettings* RaceContent::findMap(int mapIndex) {
    if (mapIndex < 0 || mapIndex >= static_cast<int>(kMapFiles.size())) return nullptr;
    // Must be taken before `loadMap`, which sets `tried`. It limits the log to one line per map
    // however often the caller asks; if `loadMap` was called directly before, its caller already
    // received the error and nothing is logged here.
    const bool first = !m_mapParts[static_cast<std::size_t>(mapIndex)].tried;
    const ds::Status s = loadMap(mapIndex);
    if (!s.ok()) {
        if (first) ds::Log::error(s.error().message);
        return nullptr;
    }
    return &m_maps[static_cast<std::size_t>(mapIndex)];
}

const CarRoster* RaceContent::findCars() {
    // Same order as in `findMap`: sampled before the load, so a refused roster is logged once.
    const bool first = !m_carsPart.tried;
    const ds::Status s = loadCars();
    if (!s.ok()) {
        if (first) ds::Log::error(s.error().message);
        return nullptr;
    }
    return &m_cars;
}

const MapSettings& RaceContent::map(int mapIndex) const {
    DS_ASSERT(mapIndex >= 0 && mapIndex < static_cast<int>(kMapFiles.size()) &&
                  m_mapParts[static_cast<std::size_t>(mapIndex)].tried &&
                  m_mapParts[static_cast<std::size_t>(mapIndex)].status.ok(),
              "read a map (loadMap) before looking at it");
    return m_maps[static_cast<std::size_t>(mapIndex)];
}

// Installed content wins; otherwise one is created and handed to the engine's services to own.
// Creating it reads no content file, as the parts load when first asked for.
RaceContent& RaceContent::of(ds::Engine& engine) {
    if (RaceContent* installed = engine.services().find<RaceContent>()) return *installed;
    return engine.services().own<RaceContent>(std::make_unique<RaceContent>(dataDirectory()));
}

// `content` has to stay alive as long as `of` may be called, since `of` dereferences the installed
// pointer.
void RaceContent::install(ds::Engine& engine, RaceContent* content) { engine.services().install<RaceContent>(content); }

std::filesystem::path RaceContent::findDataDirectory() {
    // A variable set to an empty string counts as unset. A non-empty value is returned unchecked
    // and wins over the folders below.
    if (const char* fromEnvironment = std::getenv("DUNESTRIKE_DATA"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    // Beside the program: the build tree links the source folder there; an installed game has
    // it under share/ next to bin/. No path of the machine that built it is kept in the program.
    const std::filesystem::path folder = programFolder();
    // With no program folder known, the path is relative to the working directory.
    if (folder.empty()) return "data";
    std::error_code ec;
    // For a program in /opt/game/bin this tries /opt/game/bin/data first, then the folder under
    // /opt/game/share. With `ec`, a candidate that cannot be examined counts as absent and does
    // not throw.
    for (const std::filesystem::path& candidate : {folder / "data", folder.parent_path() / "share" / "dunestrike" / "data"}) {
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return folder / "data";  // reported as missing by whoever reads it
}

const std::filesystem::path& RaceContent::dataDirectory() {
    // The search runs once, on the first call; changing the environment variable afterwards has no
    // effect.
    static const std::filesystem::path folder = findDataDirectory();
    return folder;
}

}  // namespace scenes
