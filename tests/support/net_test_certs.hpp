#pragma once
// Certificates made on the spot for loopback TLS tests: a CA and a server certificate it signs.
// Nothing private is kept in the repository.

#include <string>
#include <vector>

namespace testkit {

struct TestCertificates {
    std::string ca_pem;   // the CA certificate a client trusts
    std::string cert_pem; // the server's certificate (PEM), signed by the CA
    std::string key_pem;  // the server's private key (PEM)
};

// alt_names in OpenSSL notation ("DNS:localhost", "IP:127.0.0.1"). Throws std::runtime_error
// if OpenSSL fails.
TestCertificates make_test_certificates(const std::vector<std::string>& alt_names = {
                                            "DNS:localhost", "IP:127.0.0.1", "IP:::1" });

// The default set, made once per process (key generation is the slow part).
const TestCertificates& test_certificates();

// Writes text to a new file under a fresh temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const std::string& contents);

} // namespace testkit
