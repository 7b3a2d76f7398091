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

namespace scenes {

/// The race scenes' data: the three maps (`data/maps/<map>.json`), every track they name
/// (`data/tracks/<track>.json`) and the cars (`data/cars`), read and checked together.
class RaceContent {
public:
    static constexpr std::array<std::string_view, 3> kMapFiles = {"forest", "desert", "snow"};

    static ds::Result<RaceContent> load(const std::filesystem::path& dataDir);

    /// The content of this process: loaded from the data folder on first use. A refusal is
    /// logged once; then this is null.
    static const RaceContent* shared();
    static void setDataDirectory(std::filesystem::path dataDir);
    /// The game's data folder, looked up here only: the folder of `setDataDirectory`, else
    /// $DUNESTRIKE_DATA, else `data` beside the program, else `../share/dunestrike/data` from
    /// the program's folder (an installed game).
    static std::filesystem::path dataDirectory();

    /// `mapIndex` 0..2.
    const MapSettings& map(int mapIndex) const { return m_maps[static_cast<std::size_t>(mapIndex)]; }
    const TrackSettings& track(const std::string& name) const { return m_tracks.at(name); }
    const CarRoster& cars() const { return m_cars; }

private:
    std::array<MapSettings, 3> m_maps;
    std::map<std::string, TrackSettings, std::less<>> m_tracks;
    CarRoster m_cars;
};

}  // namespace scenes
