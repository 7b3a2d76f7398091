#include "platform/sdk/AdService.h"

#include "platform/core/Log.h"

namespace ds {

namespace {

/// Answers every request as an SDK without fill would: nothing is ever ready.
class NoAdService final : public AdService {
public:
    void validateIntegration() override {}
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

AdService* g_installed = nullptr;

}  // namespace

AdService::~AdService() {
    if (g_installed == this) g_installed = nullptr;
}

AdService& adService() {
    if (g_installed != nullptr) return *g_installed;
    static NoAdService none;
    Log::warningOnce("adService.none", "advertising: no ad service installed; ads are off");
    return none;
}

void installAdService(AdService* service) { g_installed = service; }

}  // namespace ds
