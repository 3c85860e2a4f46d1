/*
 * Serves ad identifiers from AdIdentifiers and settings from a file, and records appearances,
 * settings requests and refusals in the shared call log. A settings request passes a chain of
 * checks, of status, file, JSON and error_code, and the first that fails ends it.
 */
#include "tools/adsim/AnswerFileHost.h"

#include <fstream>
#include <sstream>

#include "ads/AdIdentifiers.h"
#include "platform/text/BoundedJson.h"

AnswerFileHost::AnswerFileHost(std::filesystem::path answerFile, long status,
                               std::shared_ptr<sdk::CallLog> log)
    : answerFile_(std::move(answerFile)), status_(status), log_(std::move(log)) {}

// The type argument plays no part in the choice; the format is fixed to interstitial, here and in
// the Facebook and MoPub lookups.
std::optional<std::string> AnswerFileHost::getAdmobInterstitialID(const std::string& network, int) {
    return AdIdentifiers::admobUnit(network, AdIdentifiers::Format::Interstitial);
}

std::optional<std::string> AnswerFileHost::getFacebookInterstitialId(int) {
    return AdIdentifiers::facebookPlacement(AdIdentifiers::Format::Interstitial);
}

std::optional<std::string> AnswerFileHost::getMopubInterstitialId(int) {
    return AdIdentifiers::mopubUnit(AdIdentifiers::Format::Interstitial, AdIdentifiers::Idiom::Phone);
}

std::optional<std::string> AnswerFileHost::getAmazonInterstitialId() {
    return AdIdentifiers::amazonAppKey();
}

void AnswerFileHost::interstitialWillAppear() {
    log_->record("host", "interstitialWillAppear");
}

void AnswerFileHost::interstitialWillDisappear() {
    log_->record("host", "interstitialWillDisappear");
}

// The completion runs before this method returns, and just on success: after a refusal it is not
// called, and the reason is found in the log alone.
void AnswerFileHost::makeAdSettingRequest(SettingsCompletion completion) {
    log_->record("host", "makeAdSettingRequest", {{"file", answerFile_.string()}, {"status", status_}});
    auto refuse = [&](const std::string& reason) {
        log_->record("host", "answerRefused", {{"reason", reason}});
    };
    if (status_ != 200) return refuse("status " + std::to_string(status_));
    std::ifstream file(answerFile_, std::ios::binary);
    if (!file) return refuse("the answer file cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    std::string why;
    const auto answer = platform::parseBoundedJson(text.str(), &why);
    if (!answer) return refuse("not JSON: " + why);
    // Anything but an object takes end() as well, so one comparison covers both a wrong type and a
    // missing key. The string "0" and false are refused because they are not numbers.
    const auto code = answer->is_object() ? answer->find("error_code") : answer->end();
    if (code == answer->end() || !code->is_number() || *code != 0) return refuse("no error_code 0");
    completion(*answer);
}
