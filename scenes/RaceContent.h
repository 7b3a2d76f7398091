#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "scenes/CarData.h"
#include "scenes/MapSettings.h"
#include "scenes/TrackSettings.h"

namespace ds {
class Engine;
}

namespace scenes {

/// The race scenes' data: the three maps (`data/maps/<map>.json`), every track they name
/// (`data/tracks/<track>.json`) and the cars (`data/cars`). Each part is read and checked the
/// first time it is asked for and kept from then on, so a runtime parses a file once and a race
/// reads only its own map's files; a runtime started later reads the files afresh.
class RaceContent {
public:
    static constexpr std::array<std::string_view, 3> kMapFiles = {"forest", "desert", "snow"};

    /// Content that reads from `dataDir` when asked; nothing is read yet.
    explicit RaceContent(std::filesystem::path dataDir = {});

    /// Everything, read and checked together.
    static ds::Result<RaceContent> load(const std::filesystem::path& dataDir);

    /// The content of `engine`: the one installed with `install`, else one of its own on the data
    /// folder, made on first use and living as long as the engine.
    static RaceContent& of(ds::Engine& engine);
    /// Makes `content` the content of `engine` (not owned; nullptr uninstalls).
    static void install(ds::Engine& engine, RaceContent* content);

    /// The game's data folder, looked up here only: $DUNESTRIKE_DATA, else `data` beside the
    /// program, else `../share/dunestrike/data` from the program's folder (an installed game).
    /// A command reads it once as it starts and hands it to its runtime (`RuntimeOptions::dataDir`).
    static std::filesystem::path findDataDirectory();
    /// The folder `findDataDirectory` gave at the first call, for what runs with no runtime to
    /// name one (tests, benchmarks, an engine with no content installed). It belongs to the
    /// process (the program's place and its environment), so it is read-only: nothing sets it.
    static const std::filesystem::path& dataDirectory();

    const std::filesystem::path& folder() const { return m_dataDir; }

    /// Reads the map file and every track it names, and checks them against each other. Once
    /// read, later calls return the first answer without reading again.
    ds::Status loadMap(int mapIndex);
    /// Reads the car files (the garage and the rival teams), once.
    ds::Status loadCars();
    /// Every map and the cars: what a command that may reach any race checks before it starts.
    ds::Status loadAll();

    /// The map read on demand, or nullptr when its files are refused (logged once).
    const MapSettings* findMap(int mapIndex);
    /// The cars read on demand, or nullptr when refused (logged once).
    const CarRoster* findCars();

    /// `mapIndex` 0..2, already read (`loadMap`).
    const MapSettings& map(int mapIndex) const;
    /// A track of a map already read.
    const TrackSettings& track(const std::string& name) const { return m_tracks.at(name); }
    /// The cars, already read (`loadCars`).
    const CarRoster& cars() const { return m_cars; }

private:
    // An attempt's outcome, kept so a refused file is read and reported once.
    struct Part {
        bool tried = false;
        ds::Status status = ds::okStatus();
    };

    std::filesystem::path m_dataDir;
    std::array<MapSettings, 3> m_maps;
    std::map<std::string, TrackSettings, std::less<>> m_tracks;
    CarRoster m_cars;
    std::array<Part, 3> m_mapParts;
    Part m_carsPart;
};

}  // namespace scenes
