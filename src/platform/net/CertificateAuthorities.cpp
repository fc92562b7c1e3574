/*
 * Owns one OpenSSL certificate store, filled in Load and then shared with each context given to
 * InstallInto. Moving hands over the pointer and leaves null behind, so exactly one object
 * releases the reference.
 */
#include "platform/net/CertificateAuthorities.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <utility>

namespace engine {

CertificateAuthorities CertificateAuthorities::Load(const std::string& extraPemFile, std::string* error) {
    CertificateAuthorities loaded;
    X509_STORE* store = X509_STORE_new();
    loaded.store_ = store;
    X509_STORE_set_default_paths(store);
    if (!extraPemFile.empty()) {
        if (std::FILE* file = std::fopen(extraPemFile.c_str(), "rb")) {
            int added = 0;
            // Reads one certificate per pass until the parser returns null, so a bundle of several
            // works.
            while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
                // A certificate already in the store is refused harmlessly.
                added += X509_STORE_add_cert(store, certificate) == 1;
                // The store takes its own reference when it adds a certificate; this drops the one
                // from reading.
                X509_free(certificate);
            }
            std::fclose(file);
            if (added == 0 && error) *error = "no certificate in '" + extraPemFile + "'";
        } else if (error) {
            *error = "cannot open '" + extraPemFile + "'";
        }
    }
    ERR_clear_error();  // the end of a PEM file reads as an error
    return loaded;
}

CertificateAuthorities::CertificateAuthorities(CertificateAuthorities&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)) {}

CertificateAuthorities& CertificateAuthorities::operator=(CertificateAuthorities&& other) noexcept {
    if (this != &other) {
        X509_STORE_free(static_cast<X509_STORE*>(store_));
        store_ = std::exchange(other.store_, nullptr);
    }
    return *this;
}

CertificateAuthorities::~CertificateAuthorities() {
    X509_STORE_free(static_cast<X509_STORE*>(store_));
}

// The set1 call adds a reference, so the context may outlive this object. A default-constructed or
// moved-from object leaves the context's store as it was.
void CertificateAuthorities::InstallInto(void* sslContext) const {
    if (store_) SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store_));
}

}  // namespace engine
