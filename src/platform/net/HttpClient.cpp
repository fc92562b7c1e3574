/*
 * Connects request handles on the main thread to the worker. Send puts a transfer in open_ and
 * submits it; DeliverAnswers later takes the worker's answers, removes their transfers from open_,
 * fills in the response and runs the callback. Cancelled transfers leave open_ at once, and an
 * answer that still arrives for one is dropped. The constructor and destructor also register the
 * client as the current one, as a runtime subsystem and as the source of reachability.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/net/CurlWorker.h"
#include "platform/net/InternetReachability.h"
#include "platform/net/NetworkSettings.h"

namespace engine {
namespace {

CurlWorker::Config MakeConfig() {
    CurlWorker::Config config;
    config.userAgent = Application::productName() + "/" + Application::version();
    config.extraCaFile = NetworkSettings::ExtraCaFile();
    return config;
}

}  // namespace

HttpClient::HttpClient() {
    // Comes before the settings are read below. Debug and the extra CA file are read once, so
    // later changes do not reach a running client.
    NetworkSettings::RegisterDefaults();
    debug_ = NetworkSettings::Debug();
    worker_ = std::make_unique<CurlWorker>(MakeConfig());
    arrived_.reserve(16);
    open_.reserve(16);
    if (current_) Log::Error("A second HTTP client was created; the newest one is current.");
    current_ = this;
    Application::SetReachabilityProvider([] { return InternetReachability::Current(); });
    if (Runtime::Exists()) Runtime::Current().AddSubsystem(this);
}

HttpClient::~HttpClient() {
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
    // A client that a newer one has replaced must not clear the newer one's registration.
    if (current_ == this) {
        current_ = nullptr;
        Application::SetReachabilityProvider(nullptr);
    }
    // Finish marks each transfer as delivered, so a handle destroyed later returns early from its
    // own Cancel and does not look for a client. Callbacks are dropped, not run.
    for (auto& transfer : open_) {
        transfer->cancelled = true;
        transfer->onComplete = nullptr;
        transfer->Finish(HttpError::Cancelled, "the network layer stopped");
    }
    if (debug_ && !open_.empty()) Log::Info("HTTP: {} open requests cancelled at stop.", open_.size());
    open_.clear();
    worker_.reset();  // joins the worker
}

void HttpClient::Send(const std::shared_ptr<HttpTransfer>& transfer) {
    if (InternetReachability::Mode() == InternetReachability::Setting::None) {
        // Ends before the transfer enters open_ or reaches the worker, so the request is already
        // done when the caller gets it.
        transfer->Finish(HttpError::Offline, "the internet is set to be unreachable");
        return;
    }
    if (debug_) Log::Info("HTTP: GET {}", transfer->url);
    open_.push_back(transfer);
    worker_->Submit(transfer);
}

void HttpClient::Cancel(const std::shared_ptr<HttpTransfer>& transfer) {
    if (debug_) Log::Info("HTTP: cancelled {}", transfer->url);
    Forget(*transfer);
    worker_->Cancel(transfer);
}

void HttpClient::Forget(const HttpTransfer& transfer) {
    auto it =
        std::find_if(open_.begin(), open_.end(), [&](const auto& open) { return open.get() == &transfer; });
    if (it == open_.end()) return;
    // Removal by swapping with the last element does not keep the order: forgetting A in [A, B, C]
    // leaves [C, B].
    std::swap(*it, open_.back());
    open_.pop_back();
}

bool HttpClient::WaitForAnswers(double seconds) {
    // Fractions of a millisecond are cut off: 0.25 s waits up to 250 ms, 0.0004 s does not wait.
    return worker_->WaitForAnswers(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
}

void HttpClient::DeliverAnswers() {
    worker_->TakeAnswers(arrived_);
    // arrived_ holds a reference to each transfer, so a callback may destroy its own request
    // handle.
    for (auto& [transfer, response] : arrived_) {
        // Cancelled after the worker had posted the answer; Finish has already set its final
        // response, which must not be overwritten.
        if (transfer->cancelled) continue;
        Forget(*transfer);
        transfer->response = std::move(response);
        // Set before the callback runs, so that inside it the request reads as done and cancelling
        // it does nothing.
        transfer->delivered = true;
        if (debug_) {
            Log::Info("HTTP: {} answered {} ({})", transfer->url, transfer->response.responseCode,
                      transfer->response.succeeded() ? "ok" : transfer->response.errorText);
        }
        // The callback may send or cancel requests, so it runs on its own copy.
        if (auto callback = std::move(transfer->onComplete)) callback(transfer->response);
    }
    arrived_.clear();
}

}  // namespace engine
