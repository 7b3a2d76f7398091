#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace ds {
class Scene;
}

namespace scenes {

/// Values that the game never writes, authored per scene in `data/scenes/<file>.json`:
///
///     {"schemaVersion": 1, "objects": {"Wallet": {"CoinsManager": {"totalCoinKey": "TotalCoins"}}}}
///
/// Objects are named by their path in the scene, components by type name, fields by their declared
/// names. `shared.json` applies to every scene that has the object it names.
class SceneSettings {
public:
    static constexpr int kSchemaVersion = 1;

    /// Reads and checks every settings file of the folder: shape, schema version, type names, and
    /// each field's name and kind of value, so a misspelt or mistyped field is refused here, with
    /// the file and the field named. Object paths and references are checked when applied to the
    /// built scene. A field a file leaves out keeps the value the scene was built with.
    static ds::Result<SceneSettings> load(const std::filesystem::path& folder);

    /// Applies the shared file, then the scene's own file (named after the scene), to a freshly
    /// built scene. The message of a refused value names the file, the JSON path and the reason.
    ds::Status applyTo(ds::Scene& scene, std::string_view settingsName) const;

    bool has(std::string_view settingsName) const { return m_files.find(settingsName) != m_files.end(); }

    /// The first refusal any applyTo gave (the scene then kept its builder's defaults); empty while
    /// every file applied. Commands stop on it as they stop on a refused file at load.
    const std::string& firstRefusal() const { return m_firstRefusal; }

private:
    struct File {
        std::string path;
        nlohmann::json objects;
    };
    ds::Status applyFile(ds::Scene& scene, const File& file, bool everyObjectRequired) const;

    std::map<std::string, File, std::less<>> m_files;  // by name without extension
    mutable std::string m_firstRefusal;
};

}  // namespace scenes
