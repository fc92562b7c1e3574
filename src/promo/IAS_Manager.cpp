#include "promo/IAS_Manager.h"

#include "core/ManagerInstance.h"

void IAS_Manager::Awake() {
    core::ClaimInstance(instance, this);
}

void IAS_Manager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void IAS_Manager::RefreshBanners(IASAdSize /*adSize*/, bool /*forceChangeActive*/) {}
