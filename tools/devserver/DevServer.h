// The maker's servers on this machine, over real HTTPS: the primary and the secondary
// cross-promotion hosts (catalogues, promotion images, tracking pings) and the time service
// ("/gettime.php"). Each host listens on its own loopback port; one certificate, signed by the
// server's own authority, carries all their names. The game reaches them through the settings that
// GameSettings() lists.
//
// Every path can misbehave on request (see Fault.h): per request with a query option, or per path
// with /control/fault. The other controls: /control/bump (raise every "updatetime" by `by`, 1 by
// default), /control/pings (the ping counts as JSON), /control/clear (faults, pings and bumps).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AdCatalogue.h"
#include "DevCertificates.h"
#include "Fault.h"
#include "PingLog.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

class DevServer {
public:
    struct Options {
        std::string dataDir;  // the certificate authority lives here
        std::string bindAddress = "127.0.0.1";
        std::string primaryName = "primary.promo.localhost";
        std::string secondaryName = "secondary.promo.localhost";
        std::string timeName = "time.localhost";
        int primaryPort = 0;  // 0: any free port
        int secondaryPort = 0;
        int timePort = 0;
        std::string timeKey;  // the key shared with the game (a secret: never printed)
        bool logRequests = true;
    };

    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Makes the certificates and starts listening; false (with `error`) when a port or a file fails.
    bool Start(std::string* error);
    // Ends hanging answers and stops every host; waits for their threads.
    void Stop();

    int port(HostRole role) const;
    // "name:port", the form the game's host settings take.
    std::string host(HostRole role) const;
    const std::string& caFile() const { return certificates_.caFile; }
    // The settings (name, value) that point the game at this server and make it trust it.
    std::vector<std::pair<std::string, std::string>> GameSettings() const;

    void SetFault(const std::string& path, const Fault& fault);
    void ClearFaults();
    void BumpUpdateTime(int64_t by);
    PingLog& pings() { return pings_; }

private:
    struct Host;
    void Serve(HostRole role, const httplib::Request& request, httplib::Response& response);
    bool ServeControl(const httplib::Request& request, httplib::Response& response);
    void ServeContent(HostRole role, const httplib::Request& request, const Fault& fault,
                      httplib::Response& response);
    void ServeTime(const httplib::Request& request, const Fault& fault, httplib::Response& response);
    bool Misbehave(HostRole role, const httplib::Request& request, const Fault& fault,
                   httplib::Response& response);
    void Send(std::string body, const std::string& type, const Fault& fault, httplib::Response& response);
    // Waits `ms` (or, when negative, until the server stops); false once it is stopping.
    bool Wait(int ms);
    Fault FaultFor(const httplib::Request& request, std::string* error);
    void Log(const std::string& line);

    Options options_;
    DevCertificates certificates_;
    std::map<std::string, std::vector<uint8_t>> images_;
    std::vector<std::unique_ptr<Host>> hosts_;  // primary, secondary, time

    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Fault> faults_;
    int64_t updateBump_ = 0;
    PingLog pings_;
};

}  // namespace devserver
