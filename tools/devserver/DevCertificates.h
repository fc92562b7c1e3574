// The dev server's own certificate authority and server certificate, kept in its data folder:
// tls/ca.pem (the authority the game is told to trust), tls/ca-key.pem, tls/server.pem and
// tls/server-key.pem. The authority is made once and kept, so a game pointed at it stays pointed;
// the server certificate is made again on every start for the names it must carry (every host the
// server plays, and "localhost"). The address 127.0.0.1 is deliberately not among them, so a request
// by number fails the host check.
#pragma once

#include <string>
#include <vector>

namespace devserver {

class DevCertificates {
public:
    std::string caFile;
    std::string serverCertificateFile;
    std::string serverKeyFile;

    // Creates what is missing under `dataDir`/tls; false (with `error`) when that fails.
    static bool Ensure(const std::string& dataDir, const std::vector<std::string>& hostNames,
                       DevCertificates& out, std::string* error);
};

}  // namespace devserver
