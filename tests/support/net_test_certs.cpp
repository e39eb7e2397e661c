/*
 * Builds a throwaway certificate chain in memory with OpenSSL and hands it out as PEM text.
 * make_test_certificates() creates a self-issued CA, then a server certificate issued under the
 * CA's name and signed with its key. For both the order is fixed: key, certificate fields,
 * extensions, signature, because the signature covers everything set before it. OpenSSL objects
 * are held by owning pointers, so a failed check can throw at any step without leaking them.
 */
#include "support/net_test_certs.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <unistd.h>

namespace testkit {

namespace {

// One deleter for all the OpenSSL types used here; the overload picks the matching free function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <class T> using Owned = std::unique_ptr<T, Free>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Owned<EVP_PKEY> make_key() {
    Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// Adds one extension written in OpenSSL's configuration notation, where a leading "critical,"
// marks it as critical. Must run before the certificate is signed.
void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells OpenSSL whose keys to use: "hash" is worked out from the subject's public
    // key, "keyid" is taken from the issuer. For the CA both are the same certificate.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    check(ext != nullptr, "extension");
    // The certificate stores its own copy, so ext is still freed here; -1 appends it at the end.
    check(X509_add_ext(cert, ext.get(), -1) == 1, "add extension");
}

// Fills in a certificate but leaves it unsigned, so that the caller can add extensions first. A
// null issuer makes it name itself as issuer, as a root does.
Owned<X509> make_cert(EVP_PKEY* key, const char* cn, long serial, X509* issuer, EVP_PKEY* issuer_key) {
    Owned<X509> cert(X509_new());
    check(cert != nullptr, "certificate");
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until two days ahead, both relative to now, which leaves room for
    // small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("vandor tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    (void)issuer_key;
    return cert;
}

std::string pem_of(X509* cert) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "write certificate");
    char* data = nullptr;
    // Points data into the BIO's own buffer, which has no terminating zero; the text is therefore
    // copied by length before the BIO is freed.
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(n));
}

std::string pem_of(EVP_PKEY* key) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the key is written unencrypted and can be loaded
    // without a prompt.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(n));
}

} // namespace

TestCertificates make_test_certificates(const std::vector<std::string>& alt_names) {
    Owned<EVP_PKEY> ca_key = make_key();
    Owned<X509> ca = make_cert(ca_key.get(), "vandor test CA", 1, nullptr, nullptr);
    add_ext(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_ext(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before the server certificate is made, whose authority key identifier is copied from
    // this one.
    add_ext(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // X509_sign returns the signature's size, not 1, so success is anything above zero.
    check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "sign CA");

    Owned<EVP_PKEY> key = make_key();
    Owned<X509> cert = make_cert(key.get(), "vandor test server", 2, ca.get(), ca_key.get());
    add_ext(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    add_ext(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    add_ext(cert.get(), ca.get(), NID_authority_key_identifier, "keyid");
    if (!alt_names.empty()) {
        std::string san;
        for (const std::string& n : alt_names)
            san += (san.empty() ? "" : ",") + n;
        add_ext(cert.get(), ca.get(), NID_subject_alt_name, san);
    }
    check(X509_sign(cert.get(), ca_key.get(), EVP_sha256()) > 0, "sign server");

    // The CA's private key is not handed out and goes away here, so nothing more can be signed by
    // this CA.
    return TestCertificates { pem_of(ca.get()), pem_of(cert.get()), pem_of(key.get()) };
}

const TestCertificates& test_certificates() {
    // Initialisation of a local static is thread-safe, and if it throws, the next call tries
    // again.
    static const TestCertificates certs = make_test_certificates();
    return certs;
}

std::string write_temp_file(const std::string& name, const std::string& contents) {
    static std::atomic<int> counter { 0 };
    namespace fs = std::filesystem;
    // The process id separates test programs running in parallel, the counter separates calls
    // within one.
    fs::path dir = fs::temp_directory_path() /
                   ("vandor_net_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    fs::path path = dir / name;
    // Binary mode keeps the bytes as given. The stream closes on return, so the caller finds the
    // text flushed.
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path.string();
}

} // namespace testkit
