/*
 * Resolves the engine's ad service through its service registry: a registered one is returned as
 * it is, otherwise a NoAdService is created there and returned, so callers need no null check.
 */
#include "platform/sdk/AdService.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ds {

namespace {

/// Answers every request as an SDK without fill would: nothing is ever ready.
class NoAdService final : public AdService {
public:
    void validateIntegration() override {}
    // Raises no event, not even initializationCompleted, so game code must not hold up its start
    // waiting for one.
    void init(std::string_view) override {}
    void loadInterstitial() override {}
    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    void loadRewardedVideo() override {}
    bool isRewardedVideoAvailable() const override { return false; }
    void showRewardedVideo() override {}
    void loadBanner(BannerSize, BannerPosition) override {}
    void destroyBanner() override {}
    void onApplicationPause(bool) override {}
};

}  // namespace

AdService& adService(Engine& engine) {
    if (AdService* installed = engine.services().find<AdService>()) return *installed;
    Log::warningOnce("adService.none", "advertising: no ad service installed; ads are off");
    // The engine owns this one, unlike a service passed to installAdService.
    return engine.services().own<AdService>(std::make_unique<NoAdService>());
}

void installAdService(Engine& engine, AdService* service) { engine.services().install(service); }

}  // namespace ds
