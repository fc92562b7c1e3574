/*
 * Prepares the TLS files for the dev server in a "tls" directory: a certificate authority that is
 * kept between calls, and a server key and certificate made anew on each call. A client that
 * trusts the authority therefore goes on accepting new server certificates while the authority's
 * two files stay readable. Each certificate is built in the same order, with fields first, then
 * issuer and extensions, then the signature, because the signature covers everything before it.
 * OpenSSL keys and certificates are held in owning pointers, where null means failure.
 */
#include "DevCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace devserver {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Key NewKey() {
    return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

// The value uses OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. Key identifiers are worked out from the two certificates, so the subject's public key must
// already be set.
bool AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// Leaves the certificate without issuer, extensions or signature; the caller adds these.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial, long days) {
    Certificate certificate(X509_new(), &X509_free);
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago, so a client whose clock runs slightly behind does not refuse it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * 86400);
    // Takes its own reference to the key; the caller still owns its one.
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Drivora dev server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // Limits the file to its owner before the key is written, as the PEM text is not encrypted.
    chmod(path.c_str(), 0600);
    const bool written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose comes first so that it runs even after a failed write; its result counts because
    // buffered data may only reach the disk then.
    return std::fclose(file) == 0 && written;
}

bool WriteCertificate(const std::string& path, X509* certificate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = PEM_write_X509(file, certificate) == 1;
    return std::fclose(file) == 0 && written;
}

// A missing file and an unreadable key both give null, so Ensure treats them alike.
Key ReadKey(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Key(nullptr, &EVP_PKEY_free);
    Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::fclose(file);
    return key;
}

Certificate ReadCertificate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Certificate(nullptr, &X509_free);
    Certificate certificate(PEM_read_X509(file, nullptr, nullptr, nullptr), &X509_free);
    std::fclose(file);
    return certificate;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool DevCertificates::Ensure(const std::string& dataDir, const std::vector<std::string>& hostNames,
                             DevCertificates& out, std::string* error) {
    const std::string dir = dataDir + "/tls";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    // The paths are filled in before anything can fail, so they are set even when the result is
    // false.
    out.caFile = dir + "/ca.pem";
    out.serverCertificateFile = dir + "/server.pem";
    out.serverKeyFile = dir + "/server-key.pem";
    const std::string caKeyFile = dir + "/ca-key.pem";

    Key caKey = ReadKey(caKeyFile);
    Certificate ca = ReadCertificate(out.caFile);
    // Key and certificate must belong together, so losing either one replaces both. Clients then
    // have to trust the new ca.pem.
    if (!caKey || !ca) {
        caKey = NewKey();
        if (!caKey) return Fail(error, "cannot make a key");
        ca = NewCertificate(caKey.get(), "Drivora dev server authority", 1, 3650);
        // Issuer and subject are the same here because the authority signs itself.
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server certificate's authority key identifier is taken from this one, so it has to
        // be present.
        AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        if (X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
            return Fail(error, "cannot sign the authority");
        if (!WriteKey(caKeyFile, caKey.get()) || !WriteCertificate(out.caFile, ca.get())) {
            return Fail(error, "cannot write the authority into " + dir);
        }
    }

    Key serverKey = NewKey();
    // The first host name becomes the common name below, so an empty list has to stop here.
    if (!serverKey || hostNames.empty()) return Fail(error, "cannot make the server key");
    Certificate server =
        NewCertificate(serverKey.get(), hostNames.front(), static_cast<long>(std::time(nullptr)), 825);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    std::string names;
    // Two hosts give "DNS:a.test,DNS:b.test". Clients match the host against this list, so every
    // name served must be in it.
    for (const std::string& host : hostNames) names += (names.empty() ? "DNS:" : ",DNS:") + host;
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    if (!AddExtension(server.get(), ca.get(), NID_subject_alt_name, names)) {
        return Fail(error, "bad host names: " + names);
    }
    if (X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) return Fail(error, "cannot sign the server");
    if (!WriteKey(out.serverKeyFile, serverKey.get()) ||
        !WriteCertificate(out.serverCertificateFile, server.get())) {
        return Fail(error, "cannot write the server certificate into " + dir);
    }
    return true;
}

}  // namespace devserver
