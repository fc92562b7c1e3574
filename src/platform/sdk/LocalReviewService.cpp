/*
 * Simulates a two-step review in which a request hands out a handle and a launch shows a form.
 * Each step reads its own setting when called, while both share the setting that names the error.
 * Failures and handles are answered at once, but a successful launch answers only from the form's
 * buttons.
 */
#include "platform/sdk/LocalReviewService.h"

#include <array>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"
#include "platform/widgets/Overlay.h"

namespace engine {

namespace {

// Indexed by the value of ErrorCode, so the order must follow that enum; ConfiguredError turns an
// index back into a code.
constexpr std::array<std::string_view, 6> ErrorNames = {
    "NoError",          "PlayStoreNotFound",  "NoActiveNetwork",
    "PlayStoreInvalid", "ErrorLaunchingFlow", "InternalError"};

// "ok", "error" or "silent" for a step, and the error it answers.
std::string StepMode(std::string_view name) {
    return Settings::GetString(name, "ok");
}

ReviewService::ErrorCode ConfiguredError() {
    const std::string name = Settings::GetString(LocalReviewService::ErrorCodeName, "PlayStoreNotFound");
    // Starts at 1 so that a failing step cannot answer NoError. "NoActiveNetwork" matches at index
    // 2, while "NoError" or an unknown name falls through to InternalError.
    for (size_t i = 1; i < ErrorNames.size(); ++i) {
        if (name == ErrorNames[i]) return static_cast<ReviewService::ErrorCode>(i);
    }
    return ReviewService::ErrorCode::InternalError;
}

}  // namespace

std::string_view ReviewService::ErrorName(ErrorCode code) {
    const auto index = static_cast<size_t>(code);
    // A code outside the table, such as 6, gives "Unknown" instead of reading past the end.
    return index < ErrorNames.size() ? ErrorNames[index] : "Unknown";
}

void LocalReviewService::RequestReviewFlow(std::function<void(ErrorCode, std::optional<Handle>)> answer) {
    const std::string mode = StepMode(RequestName);
    if (mode == "silent") return;
    if (mode == "error") return answer(ConfiguredError(), std::nullopt);
    // Ids count up from 1, and only successful requests use one up.
    answer(ErrorCode::NoError, Handle{nextHandle_++});
}

// The handle is ignored, so a launch works without an earlier request. The error and silent modes
// show no form.
void LocalReviewService::LaunchReviewFlow(Handle /*handle*/, std::function<void(ErrorCode)> answer) {
    const std::string mode = StepMode(LaunchName);
    if (mode == "silent") return;
    if (mode == "error") return answer(ConfiguredError());
    // Like the store's own sheet, the review says nothing about what the player chose.
    auto done = [answer] { answer(ErrorCode::NoError); };
    Overlay::Get().ShowForm({"Rate " + Application::productName(),
                             "How would you rate this game?\n★★★★★",
                             {{"SUBMIT", done}, {"NOT NOW", done}}});
}

using ReviewSlot = ServiceSlot<ReviewService, LocalReviewService>;

ReviewService& ReviewService::Get() {
    return ReviewSlot::Get();
}

void ReviewService::Install(ReviewService* service) {
    ReviewSlot::Install(service);
}

}  // namespace engine
