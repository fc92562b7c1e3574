// Certificate authorities trusted in addition to the system's (a PEM file named by a setting, such as
// the dev server's own authority). Peer and host checks stay on whatever is loaded here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class CertificateAuthorities {
public:
    CertificateAuthorities() = default;
    // Every certificate of the PEM file; an unreadable file or one without certificates loads
    // nothing and sets `error`.
    static CertificateAuthorities LoadPemFile(const std::string& path, std::string* error);

    bool empty() const { return certificates_.empty(); }
    size_t size() const { return certificates_.size(); }
    // Adds them to an OpenSSL context's trust store (an SSL_CTX*, as libcurl hands it over).
    void AddTo(void* sslContext) const;

private:
    struct Free {
        void operator()(void* certificate) const;
    };
    std::vector<std::unique_ptr<void, Free>> certificates_;  // X509*
};

}  // namespace engine
