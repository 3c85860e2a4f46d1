#pragma once
// Shared parts of the web-service tests: a home of the test's own, deployment settings that point
// every host of the service at a loopback test server, the pin of the test certificate, and a
// recorder of a request's outcome that runs the main loop until the outcome arrives.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"
#include "platform/Error.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace zkxtest {

constexpr const char* kTestToken = "Tk0123456789abcdefghijABCDEFGHIJ98765432";
constexpr const char* kTestAffiliateToken = "aff123";

// ZKX_HOME and the settings stores in a temporary folder of the test's own.
class TestHome {
public:
    TestHome() : home_("ZKX_HOME", dir_.path().c_str()) {}
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    ScopedEnv home_;
    platform::ScopedSettingsForTesting settings_;
};

// "sha256//<base64>" of the public key in a PEM certificate file.
inline std::string pinOfCertificate(const std::string& pemFile) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(pemFile.c_str(), "r"), &std::fclose);
    if (!file) throw std::runtime_error("cannot read " + pemFile);
    std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                       &X509_free);
    if (!certificate) throw std::runtime_error("no certificate in " + pemFile);
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &der);
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(der, static_cast<std::size_t>(length), digest, &size, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, 32);
    return "sha256//" + std::string(reinterpret_cast<const char*>(encoded));
}

// A pin that matches no certificate of the tests.
inline std::string unrelatedPin() {
    return "sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
}

// The deployment settings of the resource folder with every host of the service and the music
// store at `baseUrl`, the test tokens, `pins`, and the test server's certificate as the trusted
// authority.
inline nlohmann::json webServiceSettings(const std::string& baseUrl,
                                         nlohmann::json pins = nlohmann::json::array(),
                                         bool trustTestCertificate = true) {
    nlohmann::json settings =
        platform::DeploymentSettings::readFile((platform::Paths::resources() / "deployment.json").string());
    settings["web_service"] = {{"api_host", baseUrl},
                               {"search_host", baseUrl},
                               {"stats_host", baseUrl},
                               {"token", kTestToken},
                               {"pinned_public_keys", std::move(pins)}};
    settings["music_store"] = {{"base_address", baseUrl}, {"affiliate_token", kTestAffiliateToken}};
    if (trustTestCertificate) {
        settings["web_service"]["ca_file"] = TestServer::certificateFile();
        settings["music_store"]["ca_file"] = TestServer::certificateFile();
    }
    return settings;
}

// Points the service and the music store at `server` for the life of the object, the shared
// main-API client included.
class ScopedWebService {
public:
    explicit ScopedWebService(const TestServer& server, nlohmann::json pins = nlohmann::json::array())
        : deployment_(webServiceSettings(server.baseUrl(), std::move(pins))) {}

private:
    platform::DeploymentSettings::ScopedReplacementForTesting deployment_;
    ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting shared_;
};

// Makes the shared constraint manager answer `name` as the application's code name while alive, as
// the application delegate does in the app.
class ScopedCodeName {
public:
    explicit ScopedCodeName(std::string name = "zirizorevu")
        : delegate_(std::make_shared<Delegate>(std::move(name))) {
        ZKXConstraintManager::sharedInstance().setDelegate(delegate_);
    }
    ~ScopedCodeName() { ZKXConstraintManager::sharedInstance().setDelegate({}); }
    ScopedCodeName(const ScopedCodeName&) = delete;
    ScopedCodeName& operator=(const ScopedCodeName&) = delete;

private:
    class Delegate : public ZKXConstraintDelegate {
    public:
        explicit Delegate(std::string name) : name_(std::move(name)) {}
        std::string getAppCodeName() override { return name_; }

    private:
        std::string name_;
    };
    std::shared_ptr<Delegate> delegate_;
};

// What one request reported, and on which thread.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    std::optional<nlohmann::json> answer;
    std::optional<platform::Error> error;
    bool onMainQueue = true;

    ZKXorbelinAPIManager::SuccessBlock success() {
        return [this](const std::optional<nlohmann::json>& value) {
            ++calls;
            succeeded = true;
            answer = value;
            onMainQueue = onMainQueue && platform::Queue::main().isCurrent();
        };
    }
    ZKXorbelinAPIManager::ErrorBlock failure() {
        return [this](const platform::Error& value) {
            ++calls;
            error = value;
            onMainQueue = onMainQueue && platform::Queue::main().isCurrent();
        };
    }
    // Runs the main loop until a block has run.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return platform::RunLoop::runUntil([this] { return calls > 0; }, timeout);
    }
};

}  // namespace zkxtest
