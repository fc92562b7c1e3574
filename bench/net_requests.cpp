// The HTTP client against the local dev server: a burst of parallel catalogue requests (new
// connections, TLS handshakes, answers handed over), and the per-frame hand-off when nothing waits.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "DevServer.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace {

struct Loopback {
    engine::Runtime runtime;
    std::unique_ptr<devserver::DevServer> server;

    Loopback() {
        devserver::DevServer::Options options;
        options.dataDir = (std::filesystem::temp_directory_path() / "drivora-bench-net").string();
        options.logRequests = false;
        server = std::make_unique<devserver::DevServer>(options);
        std::string error;
        if (!server->Start(&error)) std::abort();
        for (const auto& [name, value] : server->GameSettings()) engine::Settings::Override(name, value);
    }
};

void BM_ParallelCatalogueRequests(benchmark::State& state) {
    Loopback loopback;
    const std::string url = "https://" + loopback.server->host(devserver::HostRole::Primary) + "/ad/1.json";
    const auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        // A fresh client each time: every request opens its own connection and handshake.
        engine::HttpClient client;
        std::vector<engine::HttpRequest> requests;
        for (size_t i = 0; i < count; ++i) requests.push_back(engine::HttpRequest::GetText(url));
        size_t done = 0;
        while (done < count) {
            client.WaitForAnswers(0.05);
            client.DeliverAnswers();
            done = 0;
            for (const auto& request : requests) done += request.isDone() && request.response().succeeded();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_ParallelCatalogueRequests)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_HandOffWithNothingWaiting(benchmark::State& state) {
    engine::Runtime runtime;
    engine::HttpClient client;
    for (auto _ : state) client.DeliverAnswers();
}
BENCHMARK(BM_HandOffWithNothingWaiting);

}  // namespace
