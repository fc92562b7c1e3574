/*
 * Runs three HTTPS servers in one process, each with its own port and thread, and answers requests
 * normally or with a chosen fault. Start binds every port before it launches a thread; Stop wakes
 * waiting handlers before it joins them. Serve tries the controls first, then looks up the fault;
 * Misbehave gives the answers that replace the normal one, and ServeContent or ServeTime passes
 * its good answers to Send, which can still slow or cut the body. Handlers run in parallel, so
 * faults, the update bump and the stop flag share one mutex, while ports and images are fixed
 * before a handler runs.
 */
#include "DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <sys/socket.h>

#include "PromotionArt.h"
#include "platform/codec/XorText.h"
#include "platform/net/NetworkSettings.h"

namespace devserver {

// Lives on the heap behind a unique_ptr, so the pointers that the socket callback and the thread
// keep to its fields stay valid when the owner moves into hosts_. The thread must be joined before
// a Host is destroyed.
struct DevServer::Host {
    HostRole role;
    std::string name;
    int port = 0;
    // Filled by the socket-options callback during binding, so that Start can call listen() on it
    // again.
    int listeningSocket = -1;
    // Set by the host's thread and polled by Start, hence atomic. Without it Start would spin for
    // ever if the loop ended before it was seen running.
    std::atomic<bool> loopEnded{false};
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
};

namespace {

// With a charset the answer is never compressed, so a truncated body stays detectable by its length.
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain";
// Largest piece an oversized body is written in; the stop flag is checked between pieces.
constexpr size_t kBlock = 16 * 1024;

const char* RoleName(HostRole role) {
    switch (role) {
        case HostRole::Primary:
            return "primary";
        case HostRole::Secondary:
            return "secondary";
        case HostRole::Time:
            return "time";
    }
    return "?";
}

// compare() clamps the length to the text, so a text shorter than the prefix simply differs and
// nothing throws.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "/ad/12.json" -> 12; -1 when the path is no catalogue.
int CatalogueNumber(const std::string& path) {
    int number = -1;
    // Room for the 7 characters %7s may store and the closing zero. "/ad/12.json.bak" leaves
    // ".json.b" here and is refused, so longer endings do not pass as ".json".
    char tail[8] = {};
    if (std::sscanf(path.c_str(), "/ad/%d%7s", &number, tail) != 2 || std::string_view(tail) != ".json")
        return -1;
    return number;
}

bool IsFaultOption(const std::string& key) {
    return key == "fault" || key == "ms" || key == "code" || key == "bytes" || key == "chunked";
}

// The request's query again; without the fault options (and marked as redirected, so that a fault
// set for the path does not catch it again) when `keepFault` is false.
std::string Query(const httplib::Request& request, bool keepFault) {
    // The parameters come from a multimap, so they are written back sorted by key, not in the
    // order they arrived. Values were decoded on arrival and are encoded again here.
    std::string query;
    for (const auto& [key, value] : request.params) {
        if (!keepFault && (IsFaultOption(key) || key == "redirected")) continue;
        query += (query.empty() ? "?" : "&") + key + "=" + httplib::detail::encode_query_param(value);
    }
    // An old "redirected" was dropped in the loop, so the mark appears once: "?fault=redirect&v=2"
    // becomes "?v=2&redirected=1", and a query of fault options alone becomes "?redirected=1".
    if (!keepFault) query += query.empty() ? "?redirected=1" : "&redirected=1";
    return query;
}

}  // namespace

// A caller that gives no time key gets the one from the game's own settings, so both sides mask
// tokens alike. The defaults have to be registered before the key is read.
DevServer::DevServer(Options options) : options_(std::move(options)) {
    if (options_.timeKey.empty()) {
        engine::NetworkSettings::RegisterDefaults();
        options_.timeKey = engine::NetworkSettings::TimeServiceKey();
    }
}

// Harmless after an explicit Stop, which leaves no hosts to stop a second time.
DevServer::~DevServer() {
    Stop();
}

// Works in two passes: the first creates and binds all hosts, the second starts their threads. A
// failure in the first pass returns before any thread exists.
bool DevServer::Start(std::string* error) {
    const std::vector<std::string> names = {options_.primaryName, options_.secondaryName, options_.timeName,
                                            "localhost"};
    if (!DevCertificates::Ensure(options_.dataDir, names, certificates_, error)) return false;
    // Drawn once per process: every server of a test run serves the same pictures.
    static const std::vector<promoimages::PromotionImage> images = promoimages::PromotionArt::Set();
    // Filled before the threads start and only read afterwards, so the handlers look images up
    // without the mutex.
    for (const auto& image : images) images_[image.fileName] = image.png;

    // This order is also the order of hosts_. A wanted port of 0 lets the system pick a free one.
    const std::pair<HostRole, int> plan[] = {{HostRole::Primary, options_.primaryPort},
                                             {HostRole::Secondary, options_.secondaryPort},
                                             {HostRole::Time, options_.timePort}};
    for (const auto& [role, wantedPort] : plan) {
        auto host = std::make_unique<Host>();
        host->role = role;
        host->name = role == HostRole::Primary     ? options_.primaryName
                     : role == HostRole::Secondary ? options_.secondaryName
                                                   : options_.timeName;
        host->server = std::make_unique<httplib::SSLServer>(certificates_.serverCertificateFile.c_str(),
                                                            certificates_.serverKeyFile.c_str());
        httplib::SSLServer& server = *host->server;
        // The constructor reports nothing itself; a certificate or key file that cannot be used
        // shows up only here.
        if (!server.is_valid()) {
            if (error) *error = "the server certificate does not load";
            return false;
        }
        // Hanging answers hold a thread each. An idle keep-alive connection is closed after 5 s, as
        // common servers do; clients close theirs before the server stops, so stopping stays quick.
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server.set_keep_alive_timeout(5);
        server.set_keep_alive_max_count(100);
        // A slow client (a loaded test machine, a sanitizer build) must not lose its handshake to
        // the server's patience; time-outs are the client's to test.
        server.set_read_timeout(30, 0);
        server.set_write_timeout(30, 0);
        // One pattern takes every GET path, and Serve does the routing because it also needs the
        // role. The capture is written `role = role` because C++17 does not let a lambda capture a
        // structured binding by name.
        server.Get(".*", [this, role = role](const httplib::Request& request, httplib::Response& response) {
            Serve(role, request, response);
        });
        if (options_.logRequests) {
            server.set_logger(
                [this, role = role](const httplib::Request& request, const httplib::Response& response) {
                    Log(std::string(RoleName(role)) + " GET " + request.path + " -> " +
                        std::to_string(response.status));
                });
        }
        // Setting a callback replaces the library's default one, so the defaults are applied by
        // hand before the descriptor is noted. This must be installed before binding, which is
        // when the library calls it.
        server.set_socket_options([socket = &host->listeningSocket](int fd) {
            httplib::default_socket_options(fd);
            *socket = fd;
        });
        host->port = wantedPort == 0
                         ? server.bind_to_any_port(options_.bindAddress)
                         : (server.bind_to_port(options_.bindAddress, wantedPort) ? wantedPort : -1);
        // Both ways of binding end with -1 on failure, so one check covers them. The message names
        // the wanted port, which is 0 when any port would have done.
        if (host->port <= 0) {
            if (error) *error = "cannot listen on " + options_.bindAddress + ":" + std::to_string(wantedPort);
            return false;
        }
        // The library listens with a backlog of 5; a burst of parallel requests (tests fire dozens
        // at once) would overflow it. Listening again on the bound socket enlarges it.
        ::listen(host->listeningSocket, 128);
        hosts_.push_back(std::move(host));
    }
    // Only now that every host has its port do the handlers (which read them) start.
    for (auto& host : hosts_) {
        // The thread takes raw pointers into the Host, which outlives it because Stop joins before
        // it clears hosts_. The flag is raised however the loop ends, by a stop or by a failure.
        host->thread = std::thread([server = host->server.get(), ended = &host->loopEnded] {
            server->listen_after_bind();
            *ended = true;
        });
    }
    // The library's stop() does nothing to a server whose loop has not begun yet, which would then
    // listen for ever; so Start returns only once every loop runs.
    for (auto& host : hosts_) {
        while (!host->server->is_running() && !host->loopEnded) std::this_thread::yield();
    }
    // From here on hosts_ does not change until Stop has joined the threads, which lets port() and
    // host() read it without a lock.
    return true;
}

// Must not run on a handler's thread: it joins the host threads, and those wait for their handlers
// to finish. The stop flag is not lowered again, so Wait keeps returning false on this object
// afterwards.
void DevServer::Stop() {
    {
        // The flag changes under the mutex so that a handler cannot test it, miss the notification
        // and then sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Comes before the joins: a handler in a hang fault sleeps with no time limit, and its host's
    // thread could not end until it wakes.
    stopped_.notify_all();
    // A host's thread ends once its handlers have; only then do the hosts go.
    for (auto& host : hosts_) {
        host->server->stop();
        // A host that was bound but never started, after a failed Start, has no thread to join.
        if (host->thread.joinable()) host->thread.join();
    }
    hosts_.clear();
}

int DevServer::port(HostRole role) const {
    for (const auto& host : hosts_) {
        if (host->role == role) return host->port;
    }
    // No such host yet: before Start, or after Stop, each role gives 0.
    return 0;
}

// Useful only while the server runs; before Start the time host would read "time.localhost:0".
// Redirects and catalogues are built from this string, so they carry the real port.
std::string DevServer::host(HostRole role) const {
    const std::string& name = role == HostRole::Primary     ? options_.primaryName
                              : role == HostRole::Secondary ? options_.secondaryName
                                                            : options_.timeName;
    return name + ":" + std::to_string(port(role));
}

// Call it after Start, since the ports and the path of the authority file are known only then.
std::vector<std::pair<std::string, std::string>> DevServer::GameSettings() const {
    using engine::NetworkSettings;
    return {
        {std::string(NetworkSettings::PrimaryPromotionHostName), host(HostRole::Primary)},
        {std::string(NetworkSettings::SecondaryPromotionHostName), host(HostRole::Secondary)},
        {std::string(NetworkSettings::TimeServiceHostName), host(HostRole::Time)},
        {std::string(NetworkSettings::ExtraCaFileName), certificates_.caFile},
        {std::string(NetworkSettings::ReachabilityName), "reachable"},
    };
}

// A path holds one fault at a time, and a new one replaces the old. Setting None removes the
// entry, so the map keeps only faults that do something.
void DevServer::SetFault(const std::string& path, const Fault& fault) {
    std::lock_guard lock(mutex_);
    if (fault.kind == FaultKind::None) {
        faults_.erase(path);
    } else {
        faults_[path] = fault;
    }
}

void DevServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Bumps add up: 1 and then 5 raise the time by 6, and a negative value lowers it.
void DevServer::BumpUpdateTime(int64_t by) {
    std::lock_guard lock(mutex_);
    updateBump_ += by;
}

void DevServer::Log(const std::string& line) {
    // Static, so the lines of several servers in one process do not mix either. The flush shows
    // each line at once even when the output goes to a pipe.
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::fprintf(stdout, "devserver: %s\n", line.c_str());
    std::fflush(stdout);
}

// The mutex is released while sleeping, so other handlers go on, but the caller must not hold it
// already. The predicate covers early wake-ups and a stop that came before the call; Wait(0) is a
// plain check of the flag.
bool DevServer::Wait(int ms) {
    std::unique_lock lock(mutex_);
    if (ms < 0) {
        stopped_.wait(lock, [this] { return stopping_; });
    } else {
        stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
    }
    return !stopping_;
}

// The request's own fault wins over the one set for the path, so "?fault=none" gets a normal
// answer from a faulty path. A bad option returns no fault but fills `error`, which Serve turns
// into a 400.
Fault DevServer::FaultFor(const httplib::Request& request, std::string* error) {
    if (request.has_param("fault")) {
        if (auto fault = Fault::FromParameters(request.params, error)) return *fault;
        return {};
    }
    // Marks the second request of a redirect. Without this test a redirect set for the path would
    // send the client round again.
    if (request.has_param("redirected")) return {};
    std::lock_guard lock(mutex_);
    // The match is on the exact path, without query or host, so a fault on "/ad/3.json" applies to
    // that path on all three hosts.
    auto it = faults_.find(request.path);
    return it == faults_.end() ? Fault{} : it->second;
}

void DevServer::Serve(HostRole role, const httplib::Request& request, httplib::Response& response) {
    // Controls are tried before faults, so no fault can block the command that clears it. They
    // work on each of the three hosts.
    if (ServeControl(request, response)) return;
    std::string error;
    const Fault fault = FaultFor(request, &error);
    if (!error.empty()) {
        response.status = 400;
        response.set_content(error, kText);
        return;
    }
    if (Misbehave(role, request, fault, response)) return;
    if (role == HostRole::Time) {
        ServeTime(request, fault, response);
    } else {
        ServeContent(role, request, fault, response);
    }
}

bool DevServer::ServeControl(const httplib::Request& request, httplib::Response& response) {
    if (!StartsWith(request.path, "/control/")) return false;
    // 9 is the length of "/control/".
    const std::string command = request.path.substr(9);
    // Without a path this falls through to the help text. With a path but no fault, the parsed
    // kind is None, which removes that path's fault and answers "none".
    if (command == "fault" && request.has_param("path")) {
        std::string error;
        auto fault = Fault::FromParameters(request.params, &error);
        if (!fault) {
            response.status = 400;
            response.set_content(error, kText);
            return true;
        }
        SetFault(request.get_param_value("path"), *fault);
        response.set_content(std::string(Fault::KindName(fault->kind)), kText);
    } else if (command == "bump") {
        // Text that is no number reads as 0 and leaves the time unchanged.
        const int64_t by = request.has_param("by") ? std::atoll(request.get_param_value("by").c_str()) : 1;
        // Takes and releases the mutex itself. It must come before the lock below, because a
        // std::mutex cannot be locked twice by one thread.
        BumpUpdateTime(by);
        std::lock_guard lock(mutex_);
        response.set_content(std::to_string(AdCatalogue::BaseUpdateTime + updateBump_), kText);
    } else if (command == "pings") {
        response.set_content(pings_.ToJson(), kJson);
    } else if (command == "clear") {
        // Also locks inside, so it too has to finish before the lock taken below.
        ClearFaults();
        pings_.Clear();
        std::lock_guard lock(mutex_);
        updateBump_ = 0;
        response.set_content("cleared", kText);
    } else {
        response.status = 404;
        response.set_content("controls: fault?path=P&fault=K, bump[?by=N], pings, clear", kText);
    }
    return true;
}

// True means the response is settled and Serve stops; false lets the normal answer follow, with
// the fault still passed on for Send and the builders to apply.
bool DevServer::Misbehave(HostRole role, const httplib::Request& request, const Fault& fault,
                          httplib::Response& response) {
    const std::string self = "://" + host(role) + request.path;
    switch (fault.kind) {
        case FaultKind::Delay:
            // When the server stops during the delay, Wait gives false and the request ends here
            // without its normal content.
            return !Wait(fault.milliseconds);  // then answers normally
        case FaultKind::Hang:
            Wait(-1);
            response.status = 503;
            return true;
        case FaultKind::Reset:
            // A provider that fails on its first call makes the library drop the connection once
            // the headers are out.
            response.set_chunked_content_provider(kText, [](size_t, httplib::DataSink&) { return false; });
            return true;
        case FaultKind::Status:
            response.status = fault.code;
            response.set_content("status " + std::to_string(fault.code) + " on request", kText);
            return true;
        case FaultKind::ErrorText:
            response.set_content("There was an error connecting to the database.", kText);
            return true;
        case FaultKind::Empty:
            response.set_content("", kText);
            return true;
        case FaultKind::Garbage:
            // The length is given because the bytes are not meant as text, and the zero is added
            // as a character since a C string would end at it.
            response.set_content(std::string("\x01\xfe{slots:]]", 11) + '\0' + "\x7f garbage",
                                 "application/octet-stream");
            return true;
        case FaultKind::Oversized: {
            const size_t total = fault.bytes;
            // With bytes=20000 the calls write 16384 and then 3616 bytes. Checking the stop flag
            // before each block keeps a body of many blocks from holding up Stop.
            auto provider = [this, total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    // Ends the chunked form, which has no announced length to tell the library
                    // where to finish.
                    sink.done();
                    return true;
                }
                const std::string block(std::min(kBlock, total - offset), 'x');
                return Wait(0) && sink.write(block.data(), block.size());
            };
            if (fault.chunked) {
                response.set_chunked_content_provider("application/octet-stream", provider);
            } else {
                response.set_content_provider(total, "application/octet-stream",
                                              [provider](size_t offset, size_t, httplib::DataSink& sink) {
                                                  return provider(offset, sink);
                                              });
            }
            return true;
        }
        case FaultKind::RedirectLoop:
            // Keeps the query, fault included, so the next request meets the same fault whether it
            // came from the query or from the path's entry.
            response.set_redirect("https" + self + Query(request, true), 302);
            return true;
        case FaultKind::RedirectHttp:
            // Only the scheme changes; the port is still the one that speaks TLS.
            response.set_redirect("http" + self + Query(request, false), 302);
            return true;
        case FaultKind::Redirect:
            response.set_redirect("https" + self + Query(request, false), 302);
            return true;
        default:
            return false;  // the remaining faults change a normal answer
    }
}

void DevServer::ServeContent(HostRole role, const httplib::Request& request, const Fault& fault,
                             httplib::Response& response) {
    const std::string& path = request.path;
    if (const int number = CatalogueNumber(path); number >= 0) {
        // Each catalogue belongs to one host. Asking the wrong one gives a 404, so a client that
        // mixes up its hosts is noticed.
        if (AdCatalogue::ServedBy(number) != role) {
            response.status = 404;
            response.set_content("no catalogue " + std::to_string(number) + " on this host", kText);
            return;
        }
        // Copied under the lock, which is released before the catalogue is built.
        int64_t bump = 0;
        {
            std::lock_guard lock(mutex_);
            bump = updateBump_;
        }
        std::string body = fault.kind == FaultKind::NoSlots ? R"({"slots": []})"
                                                            : AdCatalogue::Build(number, host(role), bump);
        Send(std::move(body), kJson, fault, response);
        return;
    }
    if (StartsWith(path, "/uploads/adverts/")) {
        // 17 is the length of "/uploads/adverts/"; the rest must equal an image's file name. An
        // unknown name runs on to the 404 at the end.
        auto image = images_.find(path.substr(17));
        if (image != images_.end()) {
            Send(std::string(image->second.begin(), image->second.end()), "image/png", fault, response);
            return;
        }
    }
    int catalogue = 0, adId = 0;
    char kind[8] = {};
    // "/track/3/7" gives "track", 3 and 7. The width 5 keeps the word inside `kind`, and a longer
    // word fails because its sixth letter is not the slash expected there.
    if (std::sscanf(path.c_str(), "/%5[a-z]/%d/%d", kind, &catalogue, &adId) == 3 &&
        (std::string_view(kind) == "track" || std::string_view(kind) == "click")) {
        const auto pingKind =
            std::string_view(kind) == "track" ? PingLog::Kind::Impression : PingLog::Kind::Click;
        // Counted before sending, so a ping whose answer is truncated or dripped still counts,
        // while one answered by Misbehave never gets here.
        const int count = pings_.Count(role, pingKind, catalogue, adId);
        if (options_.logRequests) {
            Log(std::string(kind) + " " + std::to_string(catalogue) + "/" + std::to_string(adId) + " on " +
                RoleName(role) + " (" + std::to_string(count) + ")");
        }
        Send("OK", kText, fault, response);
        return;
    }
    if (path == "/games/nightrider.html") {
        Send("<html><body><h1>Night Rider</h1><p>Coming soon.</p></body></html>", "text/html", fault,
             response);
        return;
    }
    response.status = 404;
    response.set_content("not found", kText);
}

void DevServer::ServeTime(const httplib::Request& request, const Fault& fault, httplib::Response& response) {
    if (request.path != "/gettime.php") {
        response.status = 404;
        response.set_content("not found", kText);
        return;
    }
    // The game always sends key=1; the shared secret itself never travels.
    if (request.get_param_value("key") != "1" || !request.has_param("token")) {
        response.status = 400;
        response.set_content("token and key=1 expected", kText);
        return;
    }
    int64_t timestamp = static_cast<int64_t>(std::time(nullptr));
    if (fault.kind == FaultKind::EarlyTime) timestamp = 1262304000;  // 2010-01-01
    if (fault.kind == FaultKind::LateTime) timestamp = 4133980800;   // 2101-01-01
    const std::string token = request.get_param_value("token");
    // The answer depends on both the caller's token and the shared key, so the game can compare it
    // with its own result.
    std::string validation = engine::XorText::Mask(token, options_.timeKey);
    // The extra "0" makes the value differ even where the changed key alone would give the same
    // text.
    if (fault.kind == FaultKind::BadToken)
        validation = engine::XorText::Mask(token, options_.timeKey + "x") + "0";
    std::string body = nlohmann::json{{"Timestamp", timestamp}, {"ValidationToken", validation}}.dump();
    // Stops right after a colon: a search for "Timestamp" succeeds, but a JSON parser fails.
    if (fault.kind == FaultKind::BadJson) body = R"({"Timestamp": 17356, "ValidationToken": )";
    Send(std::move(body), kJson, fault, response);
}

// Applies the two faults that need the finished body; with any other fault the body goes out
// whole.
void DevServer::Send(std::string body, const std::string& givenType, const Fault& fault,
                     httplib::Response& response) {
    // Text would be compressed, and a compressed answer has no length to fall short of.
    const bool streamed = fault.kind == FaultKind::Truncated || fault.kind == FaultKind::Drip;
    const std::string type =
        streamed && StartsWith(givenType, "text/") ? "application/octet-stream" : givenType;
    if (fault.kind == FaultKind::Truncated) {
        // Taken before the body moves into the lambda. "OK" announces 2 bytes and sends 1; a body
        // of one byte has a half of 0 and sends nothing.
        const size_t size = body.size(), half = size / 2;
        response.set_content_provider(
            size, type, [body = std::move(body), half](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= half) return false;  // closes with the rest unsent
                return sink.write(body.data() + offset, half - offset);
            });
    } else if (fault.kind == FaultKind::Drip) {
        const int interval = fault.milliseconds;
        const size_t size = body.size();  // read before the body moves into the provider
        response.set_content_provider(
            size, type,
            [this, body = std::move(body), interval](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                // A body of 20 bytes goes out as 8, 8 and 4, with a wait before each piece. A stop
                // during a wait makes the provider fail, which ends the answer early.
                const size_t step = std::min<size_t>(8, body.size() - offset);
                return Wait(interval) && sink.write(body.data() + offset, step);
            });
    } else {
        response.set_content(std::move(body), type);
    }
}

}  // namespace devserver
