#include "ads/AdMob_Manager.h"

#include "core/ManagerInstance.h"

const AdMob_Manager::AdSize AdMob_Manager::AdSize::SmartBanner{0, 0, true};

void AdMob_Manager::Awake() {
    core::ClaimInstance(instance, this);
}

void AdMob_Manager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void AdMob_Manager::LoadInterstitialAd(bool /*displayImmediately*/, bool /*useWaitScreen*/) {}

void AdMob_Manager::CancelInterstitialAd() {}

void AdMob_Manager::HideBannerAd(bool /*isOverlay*/) {}

void AdMob_Manager::HideBannerAd(int /*bannerRefId*/, bool /*isOverlay*/) {}

void AdMob_Manager::DestroyBannerAd(bool /*forceDestroy*/) {}

void AdMob_Manager::OpenAdInspector() {}

void AdMob_Manager::LoadBannerAd(AdSize /*adSize*/, AdPosition /*adPosition*/, bool /*displayImmediately*/,
                                 int /*bannerRefId*/) {}

void AdMob_Manager::ShowBannerAd(int /*bannerRefId*/, bool /*forceShow*/) {}
