/*
 * Implements the owning handle of one GET request. Send builds the shared transfer, fills in the
 * default cap and either ends it on the spot or passes it to the current client. From then on the
 * handle reads the transfer's delivered flag and response, which the client fills in on the main
 * thread. Cancel is the common end for explicit cancelling, destruction and assignment over an
 * open request.
 */
#include "platform/net/HttpRequest.h"

#include "platform/engine/Format.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"

namespace engine {
namespace {

// A shared empty response, so that response() can return a reference before the answer is there.
// Its error is None, so succeeded() is true for it; check isDone first.
const HttpResponse& NotYet() {
    static const HttpResponse none;
    return none;
}

bool IsHttps(const std::string& url) {
    return Format::ToLowerInvariant(url.substr(0, 8)) == "https://" && url.size() > 8;
}

}  // namespace

HttpRequest HttpRequest::GetText(std::string url, HttpRequestOptions options) {
    return Send(std::move(url), options, HttpRequestOptions::DefaultTextCap);
}

HttpRequest HttpRequest::GetBinary(std::string url, HttpRequestOptions options) {
    return Send(std::move(url), options, HttpRequestOptions::DefaultBinaryCap);
}

HttpRequest HttpRequest::Send(std::string url, HttpRequestOptions options, size_t defaultCap) {
    HttpRequest request;
    request.transfer_ = std::make_shared<HttpTransfer>();
    HttpTransfer& transfer = *request.transfer_;
    // Zero stands for the cap of the kind: 2097152 bytes for text, 16777216 for binary.
    if (options.maxBodyBytes == 0) options.maxBodyBytes = defaultCap;
    transfer.url = std::move(url);
    transfer.options = options;
    HttpClient* client = HttpClient::Current();
    // Checked before the client, so a bad address reads as InvalidUrl even when no client runs.
    if (!IsHttps(transfer.url)) {
        transfer.Finish(HttpError::InvalidUrl, "only https addresses are fetched");
    } else if (!client) {
        transfer.Finish(HttpError::Offline, "the network layer is not running");
    } else {
        client->Send(request.transfer_);
    }
    return request;
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    // Without this check a self-move would cancel the handle's own request.
    if (this != &other) {
        Cancel();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    Cancel();
}

bool HttpRequest::isDone() const {
    return transfer_ && transfer_->delivered;
}

const HttpResponse& HttpRequest::response() const {
    return isDone() ? transfer_->response : NotYet();
}

const std::string& HttpRequest::url() const {
    static const std::string none;
    return transfer_ ? transfer_->url : none;
}

void HttpRequest::Cancel() {
    if (!transfer_ || transfer_->delivered) return;
    // The flag is set before the client queues the cancellation, because the worker relies on it
    // to skip a transfer it has not started.
    transfer_->cancelled = true;
    transfer_->onComplete = nullptr;
    transfer_->Finish(HttpError::Cancelled, "cancelled");
    if (HttpClient* client = HttpClient::Current()) client->Cancel(transfer_);
}

void HttpRequest::OnComplete(std::function<void(const HttpResponse&)> callback) {
    if (!transfer_) return;
    // The answer is already there, so the callback runs inside this call; after a cancellation it
    // is discarded. Before delivery, a second callback replaces the first.
    if (transfer_->delivered) {
        if (!transfer_->cancelled && callback) callback(transfer_->response);
        return;
    }
    transfer_->onComplete = std::move(callback);
}

}  // namespace engine
