// Internal: the worker thread of HttpClient. It owns libcurl's multi handle and one easy handle per
// running request; the main thread only queues requests and cancellations and takes the answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CertificateAuthorities.h"
#include "platform/net/HttpTransfer.h"

namespace engine {

class CurlWorker {
public:
    struct Config {
        std::string userAgent;
        std::string extraCaFile;  // authorities trusted besides the system's (PEM), or empty
    };

    explicit CurlWorker(Config config);
    // Drops every running request (no answers) and joins the thread.
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // Safe from any thread.
    void Submit(std::shared_ptr<HttpTransfer> transfer);
    void Cancel(std::shared_ptr<HttpTransfer> transfer);
    // Appends the answers that arrived since the last call.
    void TakeAnswers(std::vector<HttpArrival>& out);
    // Blocks until an answer is waiting or the time is up; true when one is.
    bool WaitForAnswers(std::chrono::milliseconds limit);

    struct Job;  // one running request (worker thread only)

private:
    void Run();
    void StartJobs(std::vector<std::shared_ptr<HttpTransfer>>& incoming);
    void DropJobs(std::vector<std::shared_ptr<HttpTransfer>>& cancelled);
    void CollectFinished();
    void Wake();

    Config config_;
    CertificateAuthorities authorities_;      // built by the worker: parsing them takes tens of ms
    void* multi_ = nullptr;                   // CURLM*
    std::vector<std::unique_ptr<Job>> jobs_;  // worker thread only

    std::mutex mutex_;
    std::vector<std::shared_ptr<HttpTransfer>> incoming_;
    std::vector<std::shared_ptr<HttpTransfer>> cancelled_;
    std::vector<HttpArrival> answers_;
    std::condition_variable answered_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
