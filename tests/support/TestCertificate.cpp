/*
 * Builds a self-signed EC certificate with OpenSSL on the first call of shared() and writes it and
 * its key as PEM files into a temporary directory. Later calls return the same object, which holds
 * just the two paths. OpenSSL objects and files are held by unique_ptr with the small deleters
 * below, so they are released also when a step fails and throws.
 */
#include "tests/support/TestCertificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/TempDir.h"

namespace zkxtest {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const noexcept { X509_EXTENSION_free(extension); }
};
struct FileClose {
    void operator()(FILE* file) const noexcept { std::fclose(file); }
};

// Adds the earliest error in this thread's OpenSSL queue to the message, when there is one.
[[noreturn]] void fail(const std::string& what) {
    std::string message = "test certificate: " + what;
    if (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    throw std::runtime_error(message);
}

// Adds one extension from its text form. The certificate is passed as both issuer and subject
// because it signs itself. X509_add_ext stores a copy, so the local extension is still freed here.
void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    if (!extension || !X509_add_ext(certificate, extension.get(), -1)) {
        fail(std::string("extension ") + value);
    }
}

std::unique_ptr<FILE, FileClose> openForWriting(const std::filesystem::path& path) {
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "w"));
    if (!file) throw std::runtime_error("test certificate: cannot write " + path.string());
    return file;
}

}  // namespace

const TestCertificate& TestCertificate::shared() {
    // Declared before the certificate so that it is destroyed after it at exit. If the initializer
    // below throws, the directory stays and the next call tries again.
    static const TempDir directory;
    static const TestCertificate certificate = [] {
        std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
        if (!key) fail("EC key");

        std::unique_ptr<X509, CertificateFree> x509(X509_new());
        if (!x509) fail("X509_new");
        X509_set_version(x509.get(), X509_VERSION_3);
        ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
        // An hour of slack before "now" absorbs clock differences between processes.
        X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
        // 30 days, 2592000 seconds, counted from now.
        X509_gmtime_adj(X509_getm_notAfter(x509.get()), 30L * 24 * 3600);
        // The certificate takes its own reference to the key, so the unique_ptr still frees its
        // own. This must precede the subject key identifier, whose "hash" is computed from the
        // public key.
        X509_set_pubkey(x509.get(), key.get());
        X509_NAME* name = X509_get_subject_name(x509.get());
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("zkx tests"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equal to subject is what marks the certificate as self-issued.
        X509_set_issuer_name(x509.get(), name);
        // Self-signed and used as its own trust anchor, hence a CA certificate.
        addExtension(x509.get(), NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x509.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(x509.get(), NID_ext_key_usage, "serverAuth");
        addExtension(x509.get(), NID_subject_key_identifier, "hash");
        // Clients that verify the host match an address against an IP entry and a name against a
        // DNS entry, so both forms are listed.
        addExtension(x509.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Signing comes last because the signature covers the fields and extensions set above; a
        // later change would invalidate it.
        if (!X509_sign(x509.get(), key.get(), EVP_sha256())) fail("X509_sign");

        const std::filesystem::path certificateFile = directory / "certificate.pem";
        const std::filesystem::path keyFile = directory / "key.pem";
        auto certificateOut = openForWriting(certificateFile);
        if (!PEM_write_X509(certificateOut.get(), x509.get())) fail("PEM_write_X509");
        auto keyOut = openForWriting(keyFile);
        if (!PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
            fail("PEM_write_PrivateKey");
        }
        // Both streams are closed as the lambda returns, which flushes the PEM text before a
        // caller can get the paths.
        return TestCertificate(certificateFile, keyFile);
    }();
    return certificate;
}

}  // namespace zkxtest
