/*
 * Runs HTTP transfers on a thread of its own with libcurl's multi interface and hands the results
 * back through a queue. Submit and Cancel append to two lists under mutex_ and wake the thread.
 * Run swaps those lists out, starts and drops jobs, lets libcurl work and posts finished ones to
 * answers_, from where TakeAnswers moves them to the caller. The lists, answers_ and stopping_ are
 * guarded by the mutex, while jobs_ and the easy handles belong to the worker thread. WriteBody
 * and ReadHeader run on that same thread, inside curl_multi_perform, so they need no lock.
 */
#include "platform/net/CurlWorker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"

namespace engine {

// Configure gives libcurl raw pointers to the job and its error buffer, so a Job must stay at one
// address while its handle lives. That is why jobs_ holds unique_ptrs: the vector may grow without
// moving a Job.
struct CurlWorker::Job {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    HttpResponse response;
    std::string statusLine;
    // Set by WriteBody just before it aborts the transfer, so that Judge can tell the cap from a
    // broken connection.
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Job() {
        // The handle goes before the members do, since it still points at errorBuffer and at the
        // job itself.
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& job = *static_cast<CurlWorker::Job*>(user);
    const size_t bytes = size * count;
    // A body of exactly maxBodyBytes passes. With a cap of 100 and 90 bytes stored, a chunk of 10
    // is appended and a chunk of 11 ends the transfer without storing any of it.
    if (job.response.body.size() + bytes > job.transfer->options.maxBodyBytes) {
        job.overCap = true;
        // The transfer then fails with a write error, which ErrorOf would report as Connection;
        // overCap takes precedence in Judge.
        return CURL_WRITEFUNC_ERROR;
    }
    job.response.body.append(data, bytes);
    return bytes;
}

// Keeps the last status line, so that a redirected request reports the final answer's.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto& job = *static_cast<CurlWorker::Job*>(user);
    const size_t bytes = size * count;
    // The data is not null-terminated, so the length is checked before the five characters are
    // compared.
    if (bytes > 5 && std::strncmp(data, "HTTP/", 5) == 0) {
        job.statusLine.assign(data, bytes);
        while (!job.statusLine.empty() && (job.statusLine.back() == '\r' || job.statusLine.back() == '\n')) {
            job.statusLine.pop_back();
        }
    }
    // Returning anything but the full count would make libcurl abort the transfer, so header lines
    // of no interest are accepted too.
    return bytes;
}

// Called by libcurl while it sets up a TLS connection. The user pointer is the worker's
// authorities_, which outlives every handle because the thread is joined before the members are
// destroyed.
CURLcode InstallAuthorities(CURL* /*easy*/, void* sslContext, void* user) {
    static_cast<const CertificateAuthorities*>(user)->InstallInto(sslContext);
    return CURLE_OK;
}

HttpError ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_URL_MALFORMAT:
            return HttpError::InvalidUrl;
        // A failed handshake (CURLE_SSL_CONNECT_ERROR) is a broken connection, not a refused peer.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpError::Certificate;
        // The first address is always https, so an unsupported protocol came from a redirect.
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpError::Redirect;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::TooLarge;
        default:
            return HttpError::Connection;
    }
}

void Configure(CurlWorker::Job& job, const CurlWorker::Config& config,
               const CertificateAuthorities& authorities) {
    CURL* easy = job.easy;
    const HttpRequestOptions& options = job.transfer->options;
    // Zero would mean "no time-out" to libcurl, so the value is kept at 1 ms or more: 0.0004 s
    // truncates to 0 and becomes 1, while the default of 30 s gives 30000. The connect limit below
    // is then 10000, or the whole time-out when that is shorter.
    const long timeoutMs = std::max(1L, static_cast<long>(options.timeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_URL, job.transfer->url.c_str());
    // CollectFinished reads this pointer back to get from a finished easy handle to its job.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &job);
    // Keeps libcurl from using signals for time-outs, which would not be safe in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With maxRedirects at 0 a 3xx answer is not followed but delivered as it is, and Judge counts
    // it as a success because its status is below 400.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The worker's own store, built once, replaces libcurl's loading of the system bundle, which
    // would otherwise be parsed again for every connection (tens of milliseconds each).
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &InstallAuthorities);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &authorities);
    // Ends the request early when the server announces too great a length; WriteBody counts the
    // bytes that really arrive and so covers answers that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, config.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

// Turns libcurl's result into the response. It must run while the easy handle still exists,
// because the status code is read from it. A status of 400 or more is an error that keeps its
// body, whereas a failed transfer loses it.
void Judge(CurlWorker::Job& job, CURLcode code) {
    HttpResponse& response = job.response;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
    if (code == CURLE_OK) {
        if (response.responseCode >= 400) {
            response.error = HttpError::HttpStatus;
            response.errorText =
                job.statusLine.empty() ? "HTTP " + std::to_string(response.responseCode) : job.statusLine;
        }
        return;
    }
    response.error = job.overCap ? HttpError::TooLarge : ErrorOf(code);
    if (job.overCap) {
        response.errorText =
            "the body is over the cap of " + std::to_string(job.transfer->options.maxBodyBytes) + " bytes";
    } else {
        // The buffer holds the more specific message when libcurl wrote one; it starts zeroed, so
        // an empty one falls back to the general text for the code.
        response.errorText = job.errorBuffer[0] ? job.errorBuffer : curl_easy_strerror(code);
    }
    response.body.clear();  // a failed answer carries no partial body
}

}  // namespace

CurlWorker::CurlWorker(Config config) : config_(std::move(config)) {
    // The static makes the global start happen once per process, however many workers are made,
    // and ahead of any other libcurl call here.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) Log::Error("HTTP: libcurl did not start: {}", curl_easy_strerror(global));
    multi_ = curl_multi_init();
    // Started last, because Run uses multi_ and config_ at once.
    thread_ = std::thread([this] { Run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The flag is set before the wake, so the woken loop sees it. The join has to come before the
    // multi handle is freed, since Run uses that handle until it returns.
    Wake();
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlWorker::Submit(std::shared_ptr<HttpTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    // A wake that arrives while the thread is not polling makes its next poll return at once, so a
    // request never sits out the full second.
    Wake();
}

void CurlWorker::Cancel(std::shared_ptr<HttpTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(std::move(transfer));
    }
    Wake();
}

void CurlWorker::TakeAnswers(std::vector<HttpArrival>& out) {
    std::lock_guard lock(mutex_);
    for (auto& answer : answers_) out.push_back(std::move(answer));
    answers_.clear();
}

bool CurlWorker::WaitForAnswers(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate makes an answer that is already queued return immediately and ignores spurious
    // wake-ups. The answer stays queued for TakeAnswers.
    return answered_.wait_for(lock, limit, [this] { return !answers_.empty(); });
}

void CurlWorker::Wake() {
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlWorker::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::string error;
    // Loaded here and before the loop, so the constructor does not wait for it and no job can
    // start without the authorities.
    authorities_ = CertificateAuthorities::Load(config_.extraCaFile, &error);
    if (!error.empty()) {
        Log::Warning(
            "HTTP: the extra certificate authorities were not loaded ({}); only the system's are "
            "trusted.",
            error);
    }
    std::vector<std::shared_ptr<HttpTransfer>> incoming, cancelled;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Swapping keeps the lock short. StartJobs and DropJobs leave their lists empty, so
            // the shared ones get empty vectors back.
            incoming.swap(incoming_);
            cancelled.swap(cancelled_);
        }
        // Starting comes before dropping, so a cancellation taken in the same round finds any job
        // that was just started.
        StartJobs(incoming);
        DropJobs(cancelled);
        int running = 0;
        curl_multi_perform(multi, &running);
        CollectFinished();
        // libcurl shortens the wait to its own next time-out; Submit, Cancel and stop wake it early.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Each handle must leave the multi handle before clearing jobs_ cleans it up.
    for (auto& job : jobs_) curl_multi_remove_handle(multi, job->easy);
    jobs_.clear();
}

void CurlWorker::StartJobs(std::vector<std::shared_ptr<HttpTransfer>>& incoming) {
    for (auto& transfer : incoming) {
        // The owner sets the flag before it queues the cancellation. If it is set after this
        // check, the cancellation is still to come and DropJobs removes the job.
        if (transfer->cancelled) continue;
        auto job = std::make_unique<Job>();
        job->transfer = std::move(transfer);
        job->easy = curl_easy_init();
        Configure(*job, config_, authorities_);
        curl_multi_add_handle(static_cast<CURLM*>(multi_), job->easy);
        jobs_.push_back(std::move(job));
    }
    incoming.clear();
}

void CurlWorker::DropJobs(std::vector<std::shared_ptr<HttpTransfer>>& cancelled) {
    for (const auto& transfer : cancelled) {
        auto it = std::find_if(jobs_.begin(), jobs_.end(),
                               [&](const auto& job) { return job->transfer == transfer; });
        if (it == jobs_.end()) continue;  // not started yet (skipped there) or already answered
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
        jobs_.erase(it);
    }
    cancelled.clear();
}

void CurlWorker::CollectFinished() {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Job* finished = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &finished);
        // The result is read before the handle is removed, because removing it invalidates the
        // message.
        Judge(*finished, message->data.result);
        curl_multi_remove_handle(multi, finished->easy);
        auto it =
            std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& job) { return job.get() == finished; });
        {
            std::lock_guard lock(mutex_);
            // Transfer and response are moved out here, so the job is an empty shell by the time
            // it is erased. The erase happens outside the lock, and cleaning up the handle does
            // not hold up other threads.
            answers_.push_back({std::move(finished->transfer), std::move(finished->response)});
        }
        answered_.notify_all();
        jobs_.erase(it);
    }
}

}  // namespace engine
