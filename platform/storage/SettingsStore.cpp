#include "platform/storage/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Paths.h"
#include "platform/text/Text.h"

namespace platform {

using nlohmann::json;

namespace {

constexpr std::int64_t kIntegerMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kIntegerMin = std::numeric_limits<std::int64_t>::min();

// Owns a file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; false when close reported an error (a lost write on some file systems).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
    void reset() noexcept {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t skipBlanks(std::string_view text, std::size_t at = 0) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

bool stringIsTrue(std::string_view text) {
    std::size_t at = skipBlanks(text);
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    while (at < text.size() && text[at] == '0') ++at;
    if (at == text.size()) return false;
    char c = text[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::int64_t leadingInteger(std::string_view text) {
    std::size_t at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Accumulate as a negative number, which reaches INT64_MIN.
    std::int64_t value = 0;
    for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
        int digit = text[at] - '0';
        if (value < (kIntegerMin + digit) / 10) return negative ? kIntegerMin : kIntegerMax;
        value = value * 10 - digit;
    }
    if (negative) return value;
    return value == kIntegerMin ? kIntegerMax : -value;
}

double leadingReal(std::string_view text) {
    std::size_t at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::size_t start = at;
    std::size_t digits = 0;
    for (; at < text.size() && isAsciiDigit(text[at]); ++at) ++digits;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isAsciiDigit(text[at]); ++at) ++digits;
    }
    if (digits == 0) return 0;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            negativeExponent = text[exponent] == '-';
            ++exponent;
        }
        if (exponent < text.size() && isAsciiDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && isAsciiDigit(text[at])) ++at;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
    if (error == std::errc::result_out_of_range) {
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::int64_t integerOf(double number) {
    if (std::isnan(number)) return 0;
    // 2^63 is the first double beyond the range.
    if (number >= 9223372036854775808.0) return kIntegerMax;
    if (number < -9223372036854775808.0) return kIntegerMin;
    return static_cast<std::int64_t>(number);
}

std::string realText(double number) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, end);
}

bool readAll(int fd, std::string& bytes) {
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Opens `folder` (creating it) with mode 0700 and holds an exclusive flock on it.
UniqueFd lockFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fd;
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return UniqueFd();
    }
    return fd;
}

// A relative name would leave the folder to lock and narrow unnamed.
std::filesystem::path absoluteOf(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute;
}

void checkSuiteName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        throw std::invalid_argument("invalid settings suite name");
    }
}

}  // namespace

SettingsStore::FileIdentity SettingsStore::identityOf(const std::filesystem::path& file, int fd) {
    struct stat info {};
    if ((fd >= 0 ? ::fstat(fd, &info) : ::stat(file.c_str(), &info)) != 0) return {};
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedNanos = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

struct SettingsStore::Shared {
    explicit Shared(std::filesystem::path inFolder) : folder(std::move(inFolder)) {}
    const std::filesystem::path folder;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<SettingsStore>> stores;
};

SettingsStore::SettingsStore(std::filesystem::path file) : file_(absoluteOf(file)) {}

SettingsStore::~SettingsStore() = default;

std::shared_ptr<SettingsStore::Shared> SettingsStore::makeShared(std::filesystem::path folder) {
    return std::make_shared<Shared>(std::move(folder));
}

std::shared_ptr<SettingsStore::Shared> SettingsStore::exchangeShared(std::shared_ptr<Shared> next) {
    // Never destroyed, so that code running at exit may still use the stores.
    static auto* mutex = new std::mutex;
    static auto* current = new std::shared_ptr<Shared>(makeShared({}));
    std::lock_guard lock(*mutex);
    if (!next) return *current;
    return std::exchange(*current, std::move(next));
}

SettingsStore& SettingsStore::standard() {
    return suite(kStandardName);
}

SettingsStore& SettingsStore::suite(const std::string& name) {
    checkSuiteName(name);
    auto shared = exchangeShared(nullptr);
    std::lock_guard lock(shared->mutex);
    auto& store = shared->stores[name];
    if (!store) {
        auto folder = shared->folder.empty() ? Paths::preferences() : shared->folder;
        store = std::make_unique<SettingsStore>(folder / (name + ".plist"));
    }
    return *store;
}

void SettingsStore::registerDefaults(const std::map<std::string, json>& defaults) {
    for (const auto& [key, value] : defaults) PropertyListCodec::checkStorable(value);
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

std::optional<json> SettingsStore::lookupLocked(const std::string& key) const {
    refreshLocked(false);
    if (auto found = values_.find(key); found != values_.end()) return *found;
    if (auto found = registered_.find(key); found != registered_.end()) return found->second;
    return std::nullopt;
}

std::optional<json> SettingsStore::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return lookupLocked(key);
}

bool SettingsStore::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_float()) return value->get<double>() != 0;
    if (value->is_number()) return value->get<std::int64_t>() != 0;
    if (value->is_string()) return stringIsTrue(value->get_ref<const std::string&>());
    return false;
}

std::int64_t SettingsStore::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(kIntegerMax) ? kIntegerMax
                                                                : static_cast<std::int64_t>(number);
    }
    if (value->is_number_float()) return integerOf(value->get<double>());
    if (value->is_string()) return leadingInteger(value->get_ref<const std::string&>());
    return 0;
}

double SettingsStore::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return leadingReal(value->get_ref<const std::string&>());
    return 0;
}

std::optional<std::string> SettingsStore::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_float()) return realText(value->get<double>());
    return std::nullopt;
}

std::optional<json> SettingsStore::arrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_array()) return std::nullopt;
    return value;
}

std::optional<json> SettingsStore::dictionaryForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::optional<SettingsStore::Data> SettingsStore::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? PropertyListCodec::asData(*value) : std::nullopt;
}

std::optional<SettingsStore::Date> SettingsStore::dateForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? PropertyListCodec::asDate(*value) : std::nullopt;
}

void SettingsStore::setObject(const std::string& key, const json& value) {
    if (value.is_null()) {
        removeObject(key);
        return;
    }
    PropertyListCodec::checkStorable(value);
    std::lock_guard lock(mutex_);
    writeLocked([&](json& values) {
        values[key] = value;
        return true;
    });
}

void SettingsStore::setData(const std::string& key, Data bytes) {
    setObject(key, PropertyListCodec::dataValue(std::move(bytes)));
}

void SettingsStore::setDate(const std::string& key, Date when) {
    setObject(key, PropertyListCodec::dateValue(when));
}

void SettingsStore::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    writeLocked([&](json& values) { return values.erase(key) > 0; });
}

json SettingsStore::updateObject(const std::string& key,
                                 const std::function<json(const std::optional<json>&)>& change) {
    std::lock_guard lock(mutex_);
    json result;
    writeLocked([&](json& values) {
        auto found = values.find(key);
        result = change(found == values.end() ? std::nullopt : std::optional<json>(*found));
        if (result.is_null()) return values.erase(key) > 0;
        PropertyListCodec::checkStorable(result);
        if (found != values.end() && *found == result) return false;
        values[key] = result;
        return true;
    });
    return result;
}

bool SettingsStore::synchronize() {
    std::lock_guard lock(mutex_);
    if (unsaved_) writeLocked([](json&) { return false; });
    return !unsaved_;
}

void SettingsStore::refreshLocked(bool folderLocked) const {
    if (everLoaded_ && (unsaved_ || identityOf(file_) == loaded_)) return;
    loadLocked(folderLocked);
}

void SettingsStore::loadLocked(bool folderLocked) const {
    everLoaded_ = true;
    UniqueFd fd(AtomicFile::openRegularFile(file_));
    std::string bytes;
    if (!fd || !readAll(fd.get(), bytes)) {
        int error = errno;
        // Keep what memory holds when the file exists but cannot be read; a device or pipe in its
        // place (EINVAL, named already) holds no settings, and the next save replaces it.
        if (error == ENOENT || error == EINVAL) {
            values_ = json::object();
        } else {
            log("SettingsStore: cannot read %s: %s", file_.c_str(), std::strerror(error));
        }
        loaded_ = identityOf(file_);
        return;
    }
    loaded_ = identityOf(file_, fd.get());
    if (auto decoded = PropertyListCodec::decode(bytes)) {
        values_ = std::move(*decoded);
        return;
    }
    if (!folderLocked) {
        // Look again under the folder lock: a writer may have just replaced the file.
        UniqueFd folder = lockFolder(file_.parent_path());
        loadLocked(true);
        return;
    }
    auto aside = file_;
    aside += ".corrupt";
    if (::rename(file_.c_str(), aside.c_str()) == 0) {
        log("SettingsStore: %s is not a settings file; moved it to %s", file_.c_str(), aside.c_str());
    } else {
        log("SettingsStore: %s is not a settings file and cannot be moved: %s", file_.c_str(),
            std::strerror(errno));
    }
    values_ = json::object();
    loaded_ = identityOf(file_);
}

void SettingsStore::writeLocked(const std::function<bool(json& values)>& change) {
    UniqueFd folder = lockFolder(file_.parent_path());
    int folderError = errno;
    refreshLocked(true);
    if (!change(values_) && !unsaved_) return;
    if (!folder) {
        log("SettingsStore: cannot open the folder of %s: %s", file_.c_str(), std::strerror(folderError));
        unsaved_ = true;
        return;
    }
    unsaved_ = !saveLocked();
}

bool SettingsStore::saveLocked() {
    std::string bytes;
    try {
        bytes = PropertyListCodec::encode(values_);
    } catch (const std::invalid_argument& error) {
        // Every value was checked alone; together they can still be more than a reader takes.
        log("SettingsStore: cannot write %s: %s", file_.c_str(), error.what());
        return false;
    }
    if (auto error = AtomicFile::write(file_, bytes)) {
        log("SettingsStore: cannot write %s: %s", file_.c_str(), error->c_str());
        return false;
    }
    // The folder lock keeps other writers out, so this is the file just written.
    loaded_ = identityOf(file_);
    return true;
}

}  // namespace platform
