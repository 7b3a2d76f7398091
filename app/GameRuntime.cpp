#include "app/GameRuntime.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsPauseFlush.h"
#include "platform/render/RenderSystem.h"
#include "platform/sdk/JsonLinesAnalytics.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/SceneSettings.h"

namespace app {

ds::Result<std::unique_ptr<GameRuntime>> GameRuntime::create(const RuntimeOptions& options) {
    auto loaded = scenes::SceneSettings::load(options.dataDir / "scenes");
    if (!loaded.ok()) return loaded.error();

    std::unique_ptr<GameRuntime> runtime(new GameRuntime());
    runtime->m_settings = std::make_unique<scenes::SceneSettings>(std::move(loaded.value()));
    runtime->m_prefs = options.storePath.empty() ? ds::PrefStore::inMemory() : ds::PrefStore::open(options.storePath);
    ds::installPrefs(runtime->m_prefs.get());
    ds::Network::setReachability(options.network);

    ds::Engine::Options engineOptions;
    engineOptions.seed = options.seed;
    engineOptions.developerMode = options.developerMode;
    engineOptions.clockMode = options.headless ? ds::DeviceClock::Mode::Simulated : ds::DeviceClock::Mode::System;
    runtime->m_engine = std::make_unique<ds::Engine>(engineOptions);

    // Input first: the UI reads the pointer state Input has just applied.
    runtime->m_input = std::make_unique<ds::Input>();
    ds::installInput(runtime->m_input.get());
    runtime->m_ui = std::make_unique<ds::UiSystem>(*runtime->m_input);
    runtime->m_audio = std::make_unique<ds::AudioSystem>();
    runtime->m_engine->addSystem(*runtime->m_input);
    runtime->m_engine->addSystem(*runtime->m_ui);
    runtime->m_engine->addSystem(*runtime->m_audio);
    runtime->m_pauseFlush = std::make_unique<ds::PrefsPauseFlush>(*runtime->m_prefs);
    runtime->m_engine->addSystem(*runtime->m_pauseFlush);

    // Services: house ads with no network, analytics as JSON lines beside the store.
    ds::OfflineAdSettings adSettings;
    adSettings.closesByItself = options.headless;
    runtime->m_ads = std::make_unique<ds::OfflineAdService>(adSettings);
    ds::installAdService(runtime->m_ads.get());
    runtime->m_engine->addSystem(*runtime->m_ads);
    runtime->m_analytics =
        std::make_unique<ds::JsonLinesAnalytics>(ds::JsonLinesAnalytics::besideStore(*runtime->m_prefs));
    ds::installAnalytics(runtime->m_analytics.get());
    // Links leave the game only from a window; headless runs just log them.
    ds::UrlOpener::setLaunching(!options.headless);

    // Image effects run every frame, headless too, so their logic is exercised without drawing.
    runtime->m_render = std::make_unique<ds::RenderSystem>();
    runtime->m_engine->addSystem(*runtime->m_render);

    scenes::registerGameScenes(*runtime->m_engine, *runtime->m_settings);
    // As at application start: the first scene of the build, built at the end of the first frame.
    runtime->m_engine->loadScene(0);
    return runtime;
}

const std::string& GameRuntime::dataRefusal() const { return m_settings->firstRefusal(); }

GameRuntime::~GameRuntime() {
    m_engine.reset();
    ds::installInput(nullptr);
    ds::installAdService(nullptr);
    ds::installAnalytics(nullptr);
    if (m_prefs) m_prefs->flush();
}

}  // namespace app
