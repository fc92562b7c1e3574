// The store's in-app review service: request a review handle, then launch the review with it. Each
// step answers once with an error code (NoError on success), or never, on whatever thread it likes.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace engine {

class ReviewService {
public:
    enum class ErrorCode {
        NoError,
        PlayStoreNotFound,
        NoActiveNetwork,
        PlayStoreInvalid,
        ErrorLaunchingFlow,
        InternalError
    };
    struct Handle {
        int id = 0;
    };

    virtual ~ReviewService() = default;

    virtual void RequestReviewFlow(std::function<void(ErrorCode, std::optional<Handle>)> answer) = 0;
    virtual void LaunchReviewFlow(Handle handle, std::function<void(ErrorCode)> answer) = 0;

    static std::string_view ErrorName(ErrorCode code);

    static ReviewService& Get();
    static void Install(ReviewService* service);
};

}  // namespace engine
