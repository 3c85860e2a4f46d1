#pragma once
// The self-signed certificate that TestServer presents over HTTPS, valid for
// "127.0.0.1" and "localhost". Clients trust it by using certificateFile() as
// their CA file (curl: CURLOPT_CAINFO), with peer and host verification on.
//
// Made once per process on first use (an EC P-256 key, in a temporary
// directory removed at exit). shared() is thread-safe; it throws
// std::runtime_error when OpenSSL fails.

#include <filesystem>

namespace zkxtest {

class TestCertificate {
public:
    static const TestCertificate& shared();

    // PEM certificate: the server's certificate and the CA to trust.
    const std::filesystem::path& certificateFile() const { return certificateFile_; }
    // PEM private key of the certificate, unencrypted.
    const std::filesystem::path& keyFile() const { return keyFile_; }

private:
    TestCertificate(std::filesystem::path certificateFile, std::filesystem::path keyFile)
        : certificateFile_(std::move(certificateFile)), keyFile_(std::move(keyFile)) {}

    std::filesystem::path certificateFile_;
    std::filesystem::path keyFile_;
};

}  // namespace zkxtest
