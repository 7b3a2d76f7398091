#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/sdk/Network.h"
#include "platform/sdk/UrlOpener.h"
#include "scenes/RaceContent.h"

namespace ds {
class AdCardView;
class AudioSystem;
class Input;
class JsonLinesAnalytics;
class OfflineAdService;
class PrefStore;
class PrefsPauseFlush;
class RenderSystem;
class UiSystem;
}  // namespace ds

namespace scenes {
class SceneSettings;
}

namespace app {

struct RuntimeOptions {
    std::filesystem::path storePath;  ///< empty: the default store location
    std::filesystem::path dataDir;    ///< the game's data folder (tracks, scene settings)
    std::uint64_t seed = 0;
    bool developerMode = false;
    bool headless = true;
    /// Headless: whether image effects run on every frame, exercising their logic without drawing.
    /// A race or career that wants only its results leaves them off.
    bool imageEffects = true;
    ds::NetworkReachability network = ds::NetworkReachability::ReachableViaLocalAreaNetwork;
};

/// Everything a running game needs, wired in the order the frame relies on: the preference
/// store, the engine, input, UI and audio, and the game's scenes and templates.
class GameRuntime {
public:
    /// Fails when the game's data files are unreadable or refused (the message names file and field).
    /// The race data is `content` when given (read and checked by the caller), else read from
    /// the data folder as the scenes ask for it; either way once for the runtime's life.
    static ds::Result<std::unique_ptr<GameRuntime>> create(const RuntimeOptions& options,
                                                           std::unique_ptr<scenes::RaceContent> content = nullptr);
    /// The race data from `dataDir`, read and checked before anything runs: the cars and one map,
    /// or every map. A refusal names the file and the field.
    static ds::Result<std::unique_ptr<scenes::RaceContent>> readContent(const std::filesystem::path& dataDir,
                                                                         std::optional<int> map = std::nullopt);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    /// One headless frame of simulated time.
    static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
    void runFrame(float seconds = kHeadlessFrameSeconds) { m_engine->runFrame(seconds); }

    ds::Engine& engine() { return *m_engine; }
    ds::Input& input() { return *m_input; }
    ds::UiSystem& ui() { return *m_ui; }
    ds::AudioSystem& audio() { return *m_audio; }
    ds::PrefStore& prefs() { return *m_prefs; }
    ds::OfflineAdService& ads() { return *m_ads; }
    scenes::RaceContent& content() { return *m_content; }
    /// The device's network and its link opener: the runtime's own, kept across restarts.
    ds::Network& network() { return m_network; }
    ds::UrlOpener& links() { return m_links; }
    /// The first scene settings file refused while building a scene (one line naming file and
    /// field), or empty: the scene then runs on its builder's defaults, which no command accepts.
    const std::string& dataRefusal() const;

    /// Ends the session and starts the game again on the same store, as closing and reopening the
    /// application would: everything but the store and the device clock's time starts afresh
    /// (the random generator from the run's seed). References into the old session are gone.
    void restart();

private:
    GameRuntime() = default;
    void startSession();
    void endSession();

    RuntimeOptions m_options;

    // Members go in reverse order: the engine first, while the store, the systems and the
    // settings its last hooks may use are still there.
    std::unique_ptr<scenes::RaceContent> m_content;    // the race data, read once for every session
    std::unique_ptr<scenes::SceneSettings> m_settings;  // scene builders read it on every load
    std::unique_ptr<ds::PrefStore> m_prefs;
    ds::Network m_network;
    ds::UrlOpener m_links;
    std::unique_ptr<ds::PrefsPauseFlush> m_pauseFlush;
    std::unique_ptr<ds::Input> m_input;
    std::unique_ptr<ds::AudioSystem> m_audio;
    std::unique_ptr<ds::UiSystem> m_ui;
    std::unique_ptr<ds::AdCardView> m_adCards;  // draws the house ads the service shows
    std::unique_ptr<ds::OfflineAdService> m_ads;
    std::unique_ptr<ds::JsonLinesAnalytics> m_analytics;
    std::unique_ptr<ds::RenderSystem> m_render;
    std::unique_ptr<ds::Engine> m_engine;
};

}  // namespace app
