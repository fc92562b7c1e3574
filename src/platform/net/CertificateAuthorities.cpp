#include "platform/net/CertificateAuthorities.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>

namespace engine {

void CertificateAuthorities::Free::operator()(void* certificate) const {
    X509_free(static_cast<X509*>(certificate));
}

CertificateAuthorities CertificateAuthorities::LoadPemFile(const std::string& path, std::string* error) {
    CertificateAuthorities loaded;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = "cannot open '" + path + "'";
        return loaded;
    }
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
        loaded.certificates_.emplace_back(certificate);
    }
    std::fclose(file);
    ERR_clear_error();  // the end of the file reads as an error
    if (loaded.empty() && error) *error = "no certificate in '" + path + "'";
    return loaded;
}

void CertificateAuthorities::AddTo(void* sslContext) const {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (const auto& certificate : certificates_) {
        // A certificate already in the store is refused harmlessly.
        X509_STORE_add_cert(store, static_cast<X509*>(certificate.get()));
    }
    ERR_clear_error();
}

}  // namespace engine
