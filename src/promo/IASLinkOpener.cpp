#include "promo/IASLinkOpener.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "promo/IAS_Manager.h"

bool IASLinkOpener::IsAllowedLink(std::string_view url) {
    static constexpr std::string_view schemes[] = {"https://", "market://", "amzn://", "samsungapps://"};
    for (std::string_view scheme : schemes)
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

void IASLinkOpener::OpenURL(std::string url) {
    // Catalogues still carry some plain-http advert links; they go over https, as every other address
    // the catalogue names does.
    if (url.starts_with("http://")) url = "https://" + url.substr(7);
    if (!IsAllowedLink(url)) {
        // The link comes from the downloaded catalogue; only its scheme is worth a log line.
        const size_t colon = url.find(':');
        engine::Log::Warning("IAS refused to open an advert link that is neither https nor a store link ({})",
                             colon == std::string::npos ? std::string("no scheme") : url.substr(0, colon));
        return;
    }
    StartSequence(OpenWhenPingsAreOut(std::move(url)));
}

engine::Sequence IASLinkOpener::OpenWhenPingsAreOut(std::string url) {
    co_await engine::NextFrame();
    const float start = engine::Time::unscaledTime();
    while (IAS_Manager::instance && IAS_Manager::instance->activePings > 0 &&
           engine::Time::unscaledTime() - start < MaxPingWaitSeconds)
        co_await engine::NextFrame();
    engine::Application::OpenURL(url);
}
