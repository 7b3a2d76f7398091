// The game as a page: the same runtime as the desktop's window, on the browser's canvas, input,
// sound and storage. main() only starts opening the save folder (the browser answers later);
// the game starts when it is ready and then runs from the browser's animation frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include "app/FieldProbe.h"
#include "app/GameRuntime.h"
#include "app/UiTrace.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/al/OpenAlBackend.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebInputFeed.h"
#include "platform/web/WebStorage.h"
#include "scenes/RaceContent.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kFontPath = "/fonts/interface.ttf";
constexpr const char* kSaveFolder = "/save";
constexpr const char* kStoreFile = "/save/prefs.sqlite";
constexpr const char* kSaveLock = "dunestrike-save";
/// A frame never advances the game by more than this, however long the stall before it.
constexpr double kMaxFrameSeconds = 0.1;
/// A 3× phone would pay nine times a 1× frame's pixels: two is sharp on a phone's screen and what
/// a phone's GPU affords for this game. `?ratio=N` in the address overrides it.
constexpr float kDefaultMaxPixelRatio = 2.0f;

struct WebGame {
    std::unique_ptr<app::GameRuntime> runtime;
    std::unique_ptr<ds::WebCanvas> canvas;
    std::unique_ptr<ds::GlRenderer> renderer;
    std::unique_ptr<ds::WebInputFeed> feed;
    std::ostringstream trace;
    std::optional<app::UiTrace> uiTrace;
    double lastMs = 0.0;
    bool saving = false;
    bool commitPending = false;
    long long frames = 0;
    int speed = 1;  // game frames per animation frame: fast-forward for tests and demos
    std::string reply;  // the last probe's answer, kept alive for the caller
};

WebGame* g_game = nullptr;

EM_JS(char*, ds_web_query, (const char* namePtr), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(void, ds_web_first_frame, (), {
    if (Module.dsFirstFrameMs === undefined) {
        Module.dsFirstFrameMs = performance.now();
        var splash = document.getElementById('splash');
        if (splash) splash.remove();
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
});

EM_JS(void, ds_web_fail, (const char* textPtr), {
    var text = UTF8ToString(textPtr);
    var splash = document.getElementById('splash');
    if (splash) splash.textContent = text;
    Module.dsFailure = text;
});

std::optional<std::string> query(const char* name) {
    char* value = ds_web_query(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

void fail(const std::string& message) {
    ds::Log::error("{}", message);
    ds_web_fail(message.c_str());
}

void frame() {
    WebGame& game = *g_game;
    game.feed->pump();
    if (game.canvas->sync()) {
        game.renderer->setViewportSize(game.canvas->pixelWidth(), game.canvas->pixelHeight());
        ds::Screen::setSize(game.canvas->pixelWidth(), game.canvas->pixelHeight());
        game.runtime->ui().setScreenSize(ds::Vec2(static_cast<float>(game.renderer->viewportWidth()),
                                                  static_cast<float>(game.renderer->viewportHeight())));
    }
    ds::Engine& engine = game.runtime->engine();
    const double now = emscripten_get_now();
    // A hidden page stands still, as a phone's paused app: a browser that still sends frames to
    // it (some do, slowly) must not run the race on unseen. Coming back starts a fresh frame.
    if (engine.applicationPaused()) {
        game.lastMs = 0.0;
        return;
    }
    const double elapsed = game.lastMs > 0.0 ? std::min((now - game.lastMs) / 1000.0, kMaxFrameSeconds) : 1.0 / 60.0;
    game.lastMs = now;
    // Fast-forward draws only the last of its frames.
    for (int i = 1; i < game.speed; ++i) {
        game.renderer->setDrawing(false);
        game.runtime->runFrame(static_cast<float>(elapsed));
    }
    game.renderer->setDrawing(!engine.applicationPaused());
    game.runtime->runFrame(static_cast<float>(elapsed));
    ++game.frames;
    if (game.frames == 1) ds_web_first_frame();
    // Whatever the frame committed goes to IndexedDB now, not when the page happens to close.
    if (game.commitPending) {
        game.commitPending = false;
        ds::WebStorage::sync();
    }
}

/// What the store said while opening, for the player: the log has the details.
void tellAboutStore(std::uint64_t since) {
    for (const ds::Log::Line& line : ds::Log::linesSince(since)) {
        if (line.level == ds::LogLevel::Info || !line.text.starts_with("prefs:")) continue;
        if (line.text.find("is damaged") != std::string::npos && line.text.find("moved it to") != std::string::npos) {
            ds::WebStorage::notice("The saved game was damaged: it was set aside and a new one started.", false);
        } else {
            ds::WebStorage::notice("Progress cannot be saved in this browser; the game plays on without saving.", true);
        }
    }
}

void start(bool saving) {
    auto* game = new WebGame();
    g_game = game;
    game->saving = saving;
    if (!saving) {
        ds::WebStorage::notice("Dunestrike is open in another tab: nothing you do here is saved.", true);
    }
    auto content = app::GameRuntime::readContent(kDataDir);
    if (!content.ok()) return fail(content.error().message);

    app::RuntimeOptions options;
    options.dataDir = kDataDir;
    options.storePath = saving ? kStoreFile : "";  // empty: an in-memory store
    options.headless = false;  // the system clock; ads close by the player
    const std::uint64_t mark = ds::Log::mark();
    auto created = app::GameRuntime::create(options, std::move(content).value());
    if (!created.ok()) return fail(created.error().message);
    game->runtime = std::move(created.value());
    tellAboutStore(mark);
    if (saving) {
        // A store that moved a damaged file aside wrote a fresh one: keep both in the browser.
        ds::WebStorage::sync();
        game->runtime->prefs().setCommitListener([game] { game->commitPending = true; });
    }
    ds::WebStorage::onPageHide([game] {
        if (!game->runtime) return;
        game->runtime->prefs().flush();
        ds::WebStorage::sync();
    });

    float maxRatio = kDefaultMaxPixelRatio;
    if (const auto ratio = query("ratio")) {
        if (const auto parsed = app::parseNumber(*ratio); parsed && *parsed >= 0.5 && *parsed <= 4.0) {
            maxRatio = static_cast<float>(*parsed);
        }
    }
    auto canvas = ds::WebCanvas::create(maxRatio);
    if (!canvas.ok()) return fail(canvas.error().message);
    game->canvas = std::move(canvas.value());
    auto renderer = ds::GlRenderer::create(ds::FontAtlas::load(kFontPath));
    if (!renderer.ok()) return fail(renderer.error().message);
    game->renderer = std::move(renderer.value());
    if (const auto level = query("quality")) {
        if (const auto quality = ds::parseRenderQuality(*level)) game->renderer->setQuality(*quality);
    }
    ds::Engine& engine = game->runtime->engine();
    game->renderer->attach(engine);
    game->renderer->setViewportSize(game->canvas->pixelWidth(), game->canvas->pixelHeight());
    ds::Screen::setSize(game->canvas->pixelWidth(), game->canvas->pixelHeight());
    game->runtime->ui().setScreenSize(ds::Vec2(static_cast<float>(game->renderer->viewportWidth()),
                                               static_cast<float>(game->renderer->viewportHeight())));
    game->feed = std::make_unique<ds::WebInputFeed>(engine, game->runtime->input(), *game->canvas);
    game->feed->onTextFieldAt([game](ds::Vec2 pixels) {
        // The same hit test as the press itself will meet in the next frame.
        const auto* field = dynamic_cast<const ds::InputField*>(game->runtime->ui().selectableAt(game->runtime->engine(), pixels));
        return field != nullptr && field->isInteractable();
    });
    game->feed->onVisibility([game](bool hidden) {
        // A hidden page may never come back: make what is saved durable and copy it out now.
        if (hidden && game->runtime) {
            game->runtime->prefs().flush();
            ds::WebStorage::sync();
        }
    });
    // Emscripten's OpenAL on Web Audio; it stays silent until the first touch resumes it.
    game->runtime->audio().setBackend(ds::openAudioBackend());
    // The interface as tools see it (buttons and where a tap lands, in CSS pixels): what the
    // page's tests read through ds_web_trace.
    game->uiTrace.emplace(game->runtime->ui(), game->trace, [game](ds::Vec2 pixel) { return game->canvas->toCss(pixel); });
    engine.addSystem(*game->uiTrace);
    game->uiTrace->sceneLoaded(engine, engine.activeScene());
    emscripten_set_main_loop(frame, 0, false);
}

}  // namespace

extern "C" {

/// The interface lines written since the last call (see app/UiTrace.h).
EMSCRIPTEN_KEEPALIVE const char* ds_web_trace() {
    if (g_game == nullptr) return "";
    g_game->reply = g_game->trace.str();
    g_game->trace.str("");
    return g_game->reply.c_str();
}

/// A field as a script's `expect field` reads it ("TYPE.FIELD"), or "?problem".
EMSCRIPTEN_KEEPALIVE const char* ds_web_probe(const char* path) {
    if (g_game == nullptr || !g_game->runtime) return "?not started";
    auto parsed = app::parseFieldPath(path);
    if (!parsed.ok()) {
        g_game->reply = "?" + parsed.error().message;
    } else {
        const app::Probe probe = app::probeField(g_game->runtime->engine(), parsed.value());
        g_game->reply = probe.found ? app::readingAsWritten(probe.reading) : "?" + probe.problem;
    }
    return g_game->reply.c_str();
}

/// Tools' commands: "speed N" (game frames per animation frame, 1..16), "autopilot on|off" (the
/// player's car drives itself), "hit X Y" (the path of what a touch there lands on). Answers
/// "ok" (or the path) or "?why".
EMSCRIPTEN_KEEPALIVE const char* ds_web_command(const char* text) {
    if (g_game == nullptr || !g_game->runtime) return "?not started";
    const std::string_view command(text);
    if (command.starts_with("speed ")) {
        const auto speed = app::parseInt(command.substr(6));
        if (!speed || *speed < 1 || *speed > 16) return "?speed takes 1..16";
        g_game->speed = static_cast<int>(*speed);
        return "ok";
    }
    if (command == "autopilot on" || command == "autopilot off") {
        const auto drivers = g_game->runtime->engine().findObjectsOfType<ds::Autopilot>({.includeDisabled = true});
        if (drivers.empty()) return "?no player's car with an autopilot in this scene";
        for (ds::Autopilot* driver : drivers) driver->setEngaged(command == "autopilot on");
        return "ok";
    }
    if (command.starts_with("hit ")) {
        // What a touch at CSS point X Y lands on: the path of the graphic hit, "-" for nothing.
        const std::string rest(command.substr(4));
        double x = 0.0, y = 0.0;
        if (std::sscanf(rest.c_str(), "%lf %lf", &x, &y) != 2) return "?hit X Y";
        const ds::Graphic* hit = g_game->runtime->ui().raycast(g_game->runtime->engine(), g_game->canvas->toPixels(x, y));
        g_game->reply.clear();
        for (const ds::SceneObject* o = hit ? &hit->object() : nullptr; o != nullptr; o = o->parent()) {
            g_game->reply = o->name() + (g_game->reply.empty() ? "" : "/" + g_game->reply);
        }
        if (g_game->reply.empty()) g_game->reply = "-";
        return g_game->reply.c_str();
    }
    return "?unknown command";
}

/// A saved preference as text ("" when absent), as `dunestrike prefs get` prints it.
EMSCRIPTEN_KEEPALIVE const char* ds_web_pref(const char* key) {
    if (g_game == nullptr || !g_game->runtime) return "";
    const ds::PrefStore& store = g_game->runtime->prefs();
    const auto kind = store.kindOf(key);
    g_game->reply = !kind                          ? ""
                    : *kind == ds::PrefKind::Int   ? std::to_string(store.getInt(key))
                    : *kind == ds::PrefKind::Float ? fmt::format("{}", store.getFloat(key))
                                                   : store.getString(key);
    return g_game->reply.c_str();
}

/// Where the held control (the driving buttons, which are not push buttons) named `name` is
/// drawn: "X Y W H" in CSS pixels from the top-left, or "" when none is shown.
EMSCRIPTEN_KEEPALIVE const char* ds_web_where(const char* name) {
    if (g_game == nullptr || !g_game->runtime) return "";
    g_game->reply.clear();
    const ds::Vec2 screen = g_game->runtime->ui().screenSize();
    for (ds::HoldButton* held : g_game->runtime->engine().findObjectsOfType<ds::HoldButton>()) {
        if (held->object().name() != name) continue;
        const ds::UiRect box = ds::placementOf(held->object(), screen).screenBounds();
        const ds::Vec2 topLeft = g_game->canvas->toCss({box.min.x, box.max().y});
        const ds::Vec2 bottomRight = g_game->canvas->toCss({box.max().x, box.min.y});
        g_game->reply = fmt::format("{} {} {} {}", topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
        break;
    }
    return g_game->reply.c_str();
}

/// Frames run, whether the application is paused, and the drawing size, as JSON.
EMSCRIPTEN_KEEPALIVE const char* ds_web_state() {
    if (g_game == nullptr || !g_game->runtime) return "{}";
    const ds::Engine& engine = g_game->runtime->engine();
    const ds::SafeInsets insets = ds::Screen::safeInsets();
    // The player's car is the one with the autopilot seat.
    float speedKmh = 0.0f;
    if (auto* driver = engine.findObjectOfType<ds::Autopilot>({.includeDisabled = true})) {
        if (auto* car = driver->object().getComponent<ds::CarController>()) speedKmh = car->speedKmh();
    }
    g_game->reply = fmt::format(
        R"({{"frames":{},"paused":{},"saving":{},"width":{},"height":{},"density":{},"insets":[{},{},{},{}],"synced":{},"speedKmh":{}}})",
        g_game->frames, engine.applicationPaused(), g_game->saving, g_game->canvas ? g_game->canvas->pixelWidth() : 0,
        g_game->canvas ? g_game->canvas->pixelHeight() : 0, ds::Screen::dpi() / ds::Screen::kDefaultDpi, insets.left, insets.top,
        insets.right, insets.bottom, ds::WebStorage::syncedCount(), speedKmh);
    return g_game->reply.c_str();
}

}  // extern "C"

int main() {
    ds::WebStorage::open(kSaveFolder, kSaveLock, start);
    return 0;
}
