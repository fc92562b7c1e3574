// The desktop's review service. "sdk.review.request" and "sdk.review.launch" say how each step
// answers: ok (default), error (the code named by "sdk.review.error", PlayStoreNotFound by default),
// or silent (never). A launched review shows a form in the overlay and answers once it is closed.
#pragma once

#include "platform/sdk/ReviewService.h"

namespace engine {

class LocalReviewService : public ReviewService {
public:
    static constexpr std::string_view RequestName = "sdk.review.request";
    static constexpr std::string_view LaunchName = "sdk.review.launch";
    static constexpr std::string_view ErrorCodeName = "sdk.review.error";

    void RequestReviewFlow(std::function<void(ErrorCode, std::optional<Handle>)> answer) override;
    void LaunchReviewFlow(Handle handle, std::function<void(ErrorCode)> answer) override;

private:
    int nextHandle_ = 1;
};

}  // namespace engine
