// The authorities HTTPS peers are checked against: the system's (OpenSSL's default file and
// directory, which SSL_CERT_FILE and SSL_CERT_DIR can move) plus, optionally, those of a PEM file
// named by a setting, such as the dev server's own authority. The store is built once and handed to
// every connection, so no handshake parses the system's bundle again.
#pragma once

#include <string>

namespace engine {

class CertificateAuthorities {
public:
    // The system's authorities, plus every certificate of `extraPemFile` when it is not empty. An
    // extra file that cannot be read, or holds no certificate, adds nothing and sets `error`.
    static CertificateAuthorities Load(const std::string& extraPemFile, std::string* error);

    CertificateAuthorities() = default;
    CertificateAuthorities(CertificateAuthorities&& other) noexcept;
    CertificateAuthorities& operator=(CertificateAuthorities&& other) noexcept;
    CertificateAuthorities(const CertificateAuthorities&) = delete;
    CertificateAuthorities& operator=(const CertificateAuthorities&) = delete;
    ~CertificateAuthorities();

    // Makes this store the trust store of an OpenSSL context (an SSL_CTX*, as libcurl hands it over).
    void InstallInto(void* sslContext) const;

private:
    void* store_ = nullptr;  // X509_STORE*
};

}  // namespace engine
