#include "scenes/RaceContent.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {
std::optional<std::filesystem::path>& chosenDirectory() {
    static std::optional<std::filesystem::path> directory;
    return directory;
}
std::unique_ptr<RaceContent>& loadedContent() {
    static std::unique_ptr<RaceContent> content;
    return content;
}
bool& loadTried() {
    static bool tried = false;
    return tried;
}

// The folder of the running program, or empty where the system does not say (the browser).
std::filesystem::path programFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}
}  // namespace

ds::Result<RaceContent> RaceContent::load(const std::filesystem::path& dataDir) {
    RaceContent content;
    auto cars = CarRoster::load(dataDir);
    if (!cars.ok()) return cars.error();
    content.m_cars = std::move(cars).value();
    for (std::size_t m = 0; m < kMapFiles.size(); ++m) {
        const std::filesystem::path file = dataDir / "maps" / (std::string(kMapFiles[m]) + ".json");
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        auto map = parseMap(json.value(), file.string());
        if (!map.ok()) return map.error();
        content.m_maps[m] = std::move(map).value();
        for (std::size_t t = 0; t < MapSettings::kTrackCount; ++t) {
            const MapSettings::TrackSlot& slot = content.m_maps[m].tracks[t];
            if (content.m_tracks.contains(slot.track)) continue;
            const std::filesystem::path trackFile = dataDir / "tracks" / (slot.track + ".json");
            auto trackJson = JsonFields::readFile(trackFile);
            if (!trackJson.ok()) {
                return JsonFields::lineError(fmt::format("{}: tracks[{}]: {}", file.string(), t, trackJson.error().message));
            }
            auto track = parseTrack(trackJson.value(), trackFile.string());
            if (!track.ok()) return track.error();
            content.m_tracks.emplace(slot.track, std::move(track).value());
        }
        for (std::size_t t = 0; t < MapSettings::kTrackCount; ++t) {
            const MapSettings::TrackSlot& slot = content.m_maps[m].tracks[t];
            if (static_cast<std::size_t>(slot.rivals) > content.m_tracks.at(slot.track).aiSlots.size()) {
                return JsonFields::lineError(fmt::format(
                    "{}: tracks[{}].rivals: {} computer cars, but track '{}' has {} start slots", file.string(), t,
                    slot.rivals, slot.track, content.m_tracks.at(slot.track).aiSlots.size()));
            }
        }
    }
    return content;
}

void RaceContent::setDataDirectory(std::filesystem::path dataDir) {
    chosenDirectory() = std::move(dataDir);
    loadedContent().reset();
    loadTried() = false;
}

std::filesystem::path RaceContent::dataDirectory() {
    if (chosenDirectory()) return *chosenDirectory();
    if (const char* fromEnvironment = std::getenv("DUNESTRIKE_DATA"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    // Beside the program: the build tree links the source folder there; an installed game has
    // it under share/ next to bin/. No path of the machine that built it is kept in the program.
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) return "data";
    std::error_code ec;
    for (const std::filesystem::path& candidate : {folder / "data", folder.parent_path() / "share" / "dunestrike" / "data"}) {
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return folder / "data";  // reported as missing by whoever reads it
}

const RaceContent* RaceContent::shared() {
    if (!loadTried()) {
        loadTried() = true;
        auto loaded = load(dataDirectory());
        if (loaded.ok()) {
            loadedContent() = std::make_unique<RaceContent>(std::move(loaded).value());
        } else {
            ds::Log::error(loaded.error().message);
        }
    }
    return loadedContent().get();
}

}  // namespace scenes
