#include "app/GameRuntime.h"

#include "platform/audio/AudioSystem.h"
#include "platform/colliderview/ColliderShapes.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsPauseFlush.h"
#include "platform/render/RenderSystem.h"
#include "platform/sdk/JsonLinesAnalytics.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/widgets/AdCardView.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/RaceContent.h"
#include "scenes/SceneSettings.h"

namespace app {

ds::Result<std::unique_ptr<scenes::RaceContent>> GameRuntime::readContent(const std::filesystem::path& dataDir,
                                                                           std::optional<int> map) {
    auto content = std::make_unique<scenes::RaceContent>(dataDir);
    ds::Status checked = ds::okStatus();
    if (map && *map >= 0 && *map < static_cast<int>(scenes::RaceContent::kMapFiles.size())) {
        checked = content->loadCars();
        if (checked.ok()) checked = content->loadMap(*map);
    } else {
        checked = content->loadAll();
    }
    if (!checked.ok()) return checked.error();
    return content;
}

ds::Result<std::unique_ptr<GameRuntime>> GameRuntime::create(const RuntimeOptions& options,
                                                           std::unique_ptr<scenes::RaceContent> content) {
    auto loaded = scenes::SceneSettings::load(options.dataDir / "scenes");
    if (!loaded.ok()) return loaded.error();

    std::unique_ptr<GameRuntime> runtime(new GameRuntime());
    runtime->m_content = content ? std::move(content) : std::make_unique<scenes::RaceContent>(options.dataDir);
    runtime->m_settings = std::make_unique<scenes::SceneSettings>(std::move(loaded.value()));
    runtime->m_prefs = options.storePath.empty() ? ds::PrefStore::inMemory() : ds::PrefStore::open(options.storePath);
    runtime->m_network.setReachability(options.network);
    // Links leave the game only from a window; headless runs just log them.
    runtime->m_links.setLaunching(!options.headless);

    runtime->m_options = options;
    runtime->startSession();
    return runtime;
}

const std::string& GameRuntime::dataRefusal() const { return m_settings->firstRefusal(); }

void GameRuntime::startSession() {
    ds::Engine::Options engineOptions;
    engineOptions.seed = m_options.seed;
    engineOptions.developerMode = m_options.developerMode;
    engineOptions.clockMode = m_options.headless ? ds::DeviceClock::Mode::Simulated : ds::DeviceClock::Mode::System;
    m_engine = std::make_unique<ds::Engine>(engineOptions);
    // The engine holds what it runs with, so another runtime in the process shares none of it.
    ds::installPrefs(*m_engine, m_prefs.get());
    scenes::RaceContent::install(*m_engine, m_content.get());
    // A window draws an object with no art of its own as its colliders.
    ds::showCollidersInDebugView(*m_engine);

    // Input first: the UI reads the pointer state Input has just applied.
    m_input = std::make_unique<ds::Input>();
    ds::installInput(*m_engine, m_input.get());
    m_ui = std::make_unique<ds::UiSystem>(*m_input);
    m_audio = std::make_unique<ds::AudioSystem>();
    m_engine->addSystem(*m_input);
    m_engine->addSystem(*m_ui);
    m_engine->addSystem(*m_audio);
    m_pauseFlush = std::make_unique<ds::PrefsPauseFlush>(*m_prefs);
    m_engine->addSystem(*m_pauseFlush);

    // Services: house ads with no network, analytics as JSON lines beside the store.
    ds::OfflineAdSettings adSettings;
    adSettings.closesByItself = m_options.headless;
    m_ads = std::make_unique<ds::OfflineAdService>(*m_engine, adSettings);
    m_adCards = std::make_unique<ds::AdCardView>(*m_engine);
    m_ads->setDrawer(m_adCards.get());
    ds::installAdService(*m_engine, m_ads.get());
    m_engine->addSystem(*m_ads);
    m_analytics =
        std::make_unique<ds::JsonLinesAnalytics>(ds::JsonLinesAnalytics::besideStore(*m_prefs), &m_engine->clock());
    ds::installAnalytics(*m_engine, m_analytics.get());
    ds::installNetwork(*m_engine, &m_network);
    ds::installUrlOpener(*m_engine, &m_links);

    // Image effects run every frame, headless too, so their logic is exercised without drawing.
    m_render = std::make_unique<ds::RenderSystem>();
    m_render->setRunsPasses(m_options.imageEffects);
    m_engine->addSystem(*m_render);

    scenes::registerGameScenes(*m_engine, *m_settings);
    // As at application start: the first scene of the build, built at the end of the first frame.
    m_engine->loadScene(0);
}

void GameRuntime::endSession() {
    m_engine.reset();
    m_render.reset();
    m_analytics.reset();
    m_ads.reset();
    m_adCards.reset();
    m_pauseFlush.reset();
    m_ui.reset();
    m_audio.reset();
    m_input.reset();
    if (m_prefs) m_prefs->flush();
}

void GameRuntime::restart() {
    // The device goes on: its clock keeps its time; the game starts from the run's seed again.
    const auto moment = m_engine->clock().now();
    endSession();
    startSession();
    m_engine->clock().setNow(moment);
}

GameRuntime::~GameRuntime() { endSession(); }

}  // namespace app
