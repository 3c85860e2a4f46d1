/*
 * Keeps keyed JSON values in memory over one property-list file, so that setting a value need not
 * wait for a save. A read compares the file's identity with the one last seen, loads the file
 * again on a difference, and falls back to the registered defaults. A change goes into both
 * `values` and `waiting`, and the first one queues a delayed Core::write(). That write takes
 * `writing`, the folder lock and `mutex` in turn, lays `waiting` over newer file content, and lets
 * go of `mutex` before encoding and saving. Shared stores are made by name on demand and
 * synchronized at exit.
 */
#include "platform/storage/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/Log.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FolderLock.h"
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
        // Without this check a move onto itself would close the descriptor and keep -1.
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

// Only the first character after blanks, one sign and zeros decides: " +007" stops at 7 and is
// true, "-0" runs out of text and is false, "no" stops at n and is false.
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
        // Tests for overflow before it happens; the division truncates toward zero, which gives
        // the exact bound. After 922337203685477580 a digit 8 still fits and reaches INT64_MIN,
        // while a digit 9 clamps.
        if (value < (kIntegerMin + digit) / 10) return negative ? kIntegerMin : kIntegerMax;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // INT64_MIN has no positive counterpart, so "9223372036854775808" without a minus clamps to
    // INT64_MAX instead of overflowing in the negation.
    return value == kIntegerMin ? kIntegerMax : -value;
}

// Finds the longest numeric prefix by hand, then has from_chars convert just that range. The sign
// is taken off first because from_chars refuses a leading '+'. For "2.5e3 dB" the range is
// "2.5e3", which gives 2500.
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
        // An exponent counts only when a digit follows it: "2em" keeps `at` on the e and reads as
        // 2.
        if (exponent < text.size() && isAsciiDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && isAsciiDigit(text[at])) ++at;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
    // from_chars leaves `value` unchanged when the result is out of range, so the exponent's sign
    // picks the substitute: 1e-400 becomes 0 and 1e400 infinity.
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
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 gives "0.1"; 64 bytes are more than that form needs.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, end);
}

// Appends to `bytes` until end of file. On false, errno still holds the read's error, which
// loadLocked() examines, and `bytes` may hold a part of the file.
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

// The thread every store's waiting changes are written on, for the process's life.
Queue& writerQueue() {
    // The queue is allocated and never deleted, so that no static destructor ends it while code
    // running at exit can still record changes.
    static auto* queue = new Queue(Queue::serial("com.calderwood.settings"));
    return *queue;
}

}  // namespace

SettingsStore::FileIdentity SettingsStore::identityOf(const std::filesystem::path& file, int fd) {
    struct stat info {};
    // With a descriptor this describes the open file even if its path has since been given to
    // another one. A failed stat gives the same empty identity as a missing file.
    if ((fd >= 0 ? ::fstat(fd, &info) : ::stat(file.c_str(), &info)) != 0) return {};
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedNanos = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

// Must be owned by a shared_ptr: changeLocked() calls weak_from_this() for the delayed write,
// which would otherwise get an empty pointer and do nothing.
struct SettingsStore::Core : std::enable_shared_from_this<Core> {
    explicit Core(std::filesystem::path inFile) : file(std::move(inFile)) {}

    std::optional<json> lookupLocked(const std::string& key) const;
    // Re-reads the file when it changed since it was last read or written.
    void refreshLocked(bool folderLocked) const;
    // `folderLocked` says the folder lock has already been asked for: a file that does not decode
    // is then moved aside rather than looked at again.
    void loadLocked(bool folderLocked) const;
    // Records a change of `key` (none: removed) in memory and has it written.
    void changeLocked(const std::string& key, std::optional<json> value);
    // Writes the waiting changes now, after `change` (when given) ran under the
    // locks on the values just re-read and recorded changes of its own.
    void write(const std::function<void()>& change = nullptr);

    const std::filesystem::path file;
    // One write at a time; taken before `mutex`, and held while the file is written.
    std::mutex writing;
    // Guards what follows; never held while the file is written.
    mutable std::mutex mutex;
    // The file as last read or written, with `waiting` laid over it: what reads answer.
    mutable json values = json::object();
    // Changes not yet in the file, by key (none: removed), laid again over the
    // file whenever it is re-read.
    std::map<std::string, std::optional<json>> waiting;
    // A write of `waiting` is due on the writer's queue.
    bool writeDue = false;
    // Identity of the file as last examined; a different one makes refreshLocked() load again.
    mutable FileIdentity loaded;
    // Tells a store that was never read from one whose file was found missing, as both have an
    // empty `loaded`.
    mutable bool everLoaded = false;
    // Kept apart from `values`, since all of `values` is encoded into the file.
    std::map<std::string, json> registered;
};

struct SettingsStore::Shared {
    explicit Shared(std::filesystem::path inFolder) : folder(std::move(inFolder)) {}
    void synchronize() {
        // Held through every store's save, so suite() on the same set waits until they are done.
        std::lock_guard lock(mutex);
        for (auto& [name, store] : stores) store->synchronize();
    }
    const std::filesystem::path folder;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<SettingsStore>> stores;
};

SettingsStore::SettingsStore(std::filesystem::path file) : core_(std::make_shared<Core>(absoluteOf(file))) {}

// The save must come before `core_` is released, because a delayed write holds the core only
// weakly and would find it gone.
SettingsStore::~SettingsStore() {
    synchronize();
}

const std::filesystem::path& SettingsStore::file() const {
    return core_->file;
}

std::shared_ptr<SettingsStore::Shared> SettingsStore::makeShared(std::filesystem::path folder) {
    return std::make_shared<Shared>(std::move(folder));
}

std::shared_ptr<SettingsStore::Shared> SettingsStore::exchangeShared(std::shared_ptr<Shared> next) {
    // Never destroyed, so that code running at exit may still use the stores; what they hold
    // back is written at exit.
    static auto* mutex = new std::mutex;
    // The initializer runs once, on first use, so the exit handler is registered a single time.
    static auto* current = [] {
        std::atexit(synchronizeShared);
        return new std::shared_ptr<Shared>(makeShared({}));
    }();
    std::lock_guard lock(*mutex);
    // A null `next` makes this a plain read. The returned shared_ptr keeps the set alive for the
    // caller even if another thread replaces it right after.
    if (!next) return *current;
    return std::exchange(*current, std::move(next));
}

SettingsStore& SettingsStore::standard() {
    return suite(kStandardName);
}

SettingsStore& SettingsStore::suite(const std::string& name) {
    checkSuiteName(name);
    auto shared = exchangeShared(nullptr);
    // Lookup and creation happen under one lock, so two threads asking for the same name get the
    // same store.
    std::lock_guard lock(shared->mutex);
    auto& store = shared->stores[name];
    if (!store) {
        auto folder = shared->folder.empty() ? Paths::preferences() : shared->folder;
        store = std::make_unique<SettingsStore>(folder / (name + ".plist"));
    }
    return *store;
}

void SettingsStore::synchronizeShared() {
    exchangeShared(nullptr)->synchronize();
}

void SettingsStore::registerDefaults(const std::map<std::string, json>& defaults) {
    // All values are checked before the first is registered, so a throw leaves the defaults as
    // they were.
    for (const auto& [key, value] : defaults) PropertyListCodec::checkStorable(value);
    std::lock_guard lock(core_->mutex);
    for (const auto& [key, value] : defaults) core_->registered[key] = value;
}

// A stored value hides the registered one even when it is false or 0. The answer is a copy, since
// `values` may change as soon as the mutex is released.
std::optional<json> SettingsStore::Core::lookupLocked(const std::string& key) const {
    refreshLocked(false);
    if (auto found = values.find(key); found != values.end()) return *found;
    if (auto found = registered.find(key); found != registered.end()) return found->second;
    return std::nullopt;
}

std::optional<json> SettingsStore::objectForKey(const std::string& key) const {
    std::lock_guard lock(core_->mutex);
    return core_->lookupLocked(key);
}

bool SettingsStore::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Reals are compared as reals, because 0.5 converted to an integer would be 0 and read as
    // false.
    if (value->is_number_float()) return value->get<double>() != 0;
    if (value->is_number()) return value->get<std::int64_t>() != 0;
    if (value->is_string()) return stringIsTrue(value->get_ref<const std::string&>());
    return false;
}

std::int64_t SettingsStore::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    // nlohmann's is_number_integer() is also true for unsigned values, which need the clamp below:
    // 2^63 gives INT64_MAX rather than a negative number.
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
    // Has to come before the is_number_integer() test, which unsigned values pass too:
    // 18446744073709551615 would otherwise print as "-1".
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
    // Checked before the lock and before any change, so a refused value leaves memory and file
    // alone.
    PropertyListCodec::checkStorable(value);
    std::lock_guard lock(core_->mutex);
    // No refresh is needed first: the change is also kept in `waiting`, and the next load lays it
    // over the file's other keys.
    core_->changeLocked(key, value);
}

void SettingsStore::setData(const std::string& key, Data bytes) {
    setObject(key, PropertyListCodec::dataValue(std::move(bytes)));
}

void SettingsStore::setDate(const std::string& key, Date when) {
    setObject(key, PropertyListCodec::dateValue(when));
}

void SettingsStore::removeObject(const std::string& key) {
    std::lock_guard lock(core_->mutex);
    // Refreshing first lets a key written by another process be found. A key that is absent
    // records no change and causes no save.
    core_->refreshLocked(false);
    if (core_->values.contains(key)) core_->changeLocked(key, std::nullopt);
}

json SettingsStore::updateObject(const std::string& key,
                                 const std::function<json(const std::optional<json>&)>& change) {
    json result;
    // write() runs this function after re-reading the file, with `writing` and `mutex` held, so
    // `values` is current and includes waiting changes. An exception from `change` or
    // checkStorable() leaves before this key is altered.
    core_->write([&] {
        auto& values = core_->values;
        auto found = values.find(key);
        result = change(found == values.end() ? std::nullopt : std::optional<json>(*found));
        if (result.is_null()) {
            if (found != values.end()) core_->changeLocked(key, std::nullopt);
            return;
        }
        PropertyListCodec::checkStorable(result);
        // An equal result records nothing, so the file is saved only if other changes are waiting.
        if (found == values.end() || *found != result) core_->changeLocked(key, result);
    });
    return result;
}

bool SettingsStore::synchronize() {
    core_->write();
    std::lock_guard lock(core_->mutex);
    // False after a failed save, and also when another thread made a change since write() took its
    // copy.
    return core_->waiting.empty();
}

void SettingsStore::Core::changeLocked(const std::string& key, std::optional<json> value) {
    if (value) {
        values[key] = *value;
    } else {
        values.erase(key);
    }
    // Holds one entry per key, so a later change replaces an earlier one; an empty optional stands
    // for a removal that must be repeated after a reload.
    waiting[key] = std::move(value);
    // One queued write serves all changes until it starts: changes at 0, 100 and 200 ms go out
    // together in the write due at 250 ms.
    if (writeDue) return;
    writeDue = true;
    writerQueue().after(kWriteDelay, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) self->write();
    });
}

void SettingsStore::Core::refreshLocked(bool folderLocked) const {
    // Spares a read the parsing while the file is unchanged. Saving through a rename gives the
    // file a new inode, so a replacement shows even at equal size.
    if (everLoaded && identityOf(file) == loaded) return;
    loadLocked(folderLocked);
}

void SettingsStore::Core::loadLocked(bool folderLocked) const {
    everLoaded = true;
    // What the file holds, with the changes not yet written laid over it.
    auto layWaiting = [this] {
        for (const auto& [key, value] : waiting) {
            if (value) {
                values[key] = *value;
            } else {
                values.erase(key);
            }
        }
    };
    UniqueFd fd(AtomicFile::openRegularFile(file));
    std::string bytes;
    if (!fd || !readAll(fd.get(), bytes)) {
        // Taken at once, because later library calls may overwrite errno.
        int error = errno;
        // Keep what memory holds when the file exists but cannot be read; a device or pipe in its
        // place (EINVAL, named already) holds no settings, and the next save replaces it.
        if (error == ENOENT || error == EINVAL) {
            values = json::object();
            layWaiting();
        } else {
            log("SettingsStore: cannot read %s: %s", file.c_str(), std::strerror(error));
        }
        // Recorded after a failure too, so that reads do not retry and log again until the file's
        // identity changes.
        loaded = identityOf(file);
        return;
    }
    // Asked of the descriptor, not the path: if the file was replaced during the read, the path
    // would give the newer file's identity and its content would never be loaded.
    loaded = identityOf(file, fd.get());
    if (auto decoded = PropertyListCodec::decode(bytes)) {
        values = std::move(*decoded);
        layWaiting();
        return;
    }
    if (!folderLocked) {
        // Look again under the folder lock: a writer may have just replaced the file.
        FolderLock folder = FolderLock::lock(file.parent_path());
        loadLocked(true);
        return;
    }
    auto aside = file;
    aside += ".corrupt";
    if (::rename(file.c_str(), aside.c_str()) == 0) {
        log("SettingsStore: %s is not a settings file; moved it to %s", file.c_str(), aside.c_str());
    } else {
        log("SettingsStore: %s is not a settings file and cannot be moved: %s", file.c_str(),
            std::strerror(errno));
    }
    values = json::object();
    layWaiting();
    // After a successful rename this is normally the empty identity of a missing file. If the
    // rename failed, it is that of the undecodable file, which is then not parsed again until it
    // changes.
    loaded = identityOf(file);
}

void SettingsStore::Core::write(const std::function<void()>& change) {
    std::lock_guard writeLock(writing);
    // A delayed write may find nothing left to do, for instance after synchronize() has saved its
    // changes, and then leaves without touching the folder. A given `change` must run even when
    // nothing waits.
    if (!change) {
        std::lock_guard lock(mutex);
        if (waiting.empty()) {
            writeDue = false;
            return;
        }
    }
    FolderLock folder = FolderLock::lock(file.parent_path());
    // Saved now because the chmod and the refresh below can overwrite errno before it is logged.
    const int folderError = errno;
    // The settings hold tokens: their folder is the user's alone, also one found open to others.
    if (folder) ::chmod(file.parent_path().c_str(), 0700);
    std::map<std::string, std::optional<json>> written;
    json snapshot;
    {
        std::lock_guard lock(mutex);
        // Cleared under the same lock that copies `waiting`, so a change arriving after the copy
        // queues a write of its own.
        writeDue = false;
        refreshLocked(true);
        if (change) change();
        if (waiting.empty()) return;
        if (!folder) {
            log("SettingsStore: cannot open the folder of %s: %s", file.c_str(), std::strerror(folderError));
            return;
        }
        // Both copies are taken together, so `snapshot` contains exactly the changes listed in
        // `written`, and encoding and saving can go on without `mutex`.
        written = waiting;
        snapshot = values;
    }
    std::string bytes;
    try {
        bytes = PropertyListCodec::encode(snapshot);
    } catch (const std::invalid_argument& error) {
        // Every value was checked alone; together they can still be more than a reader takes.
        log("SettingsStore: cannot write %s: %s", file.c_str(), error.what());
        // `waiting` is left whole here and after a failed save, so the next write tries the same
        // changes again.
        return;
    }
    const auto error = AtomicFile::write(file, bytes);
    std::lock_guard lock(mutex);
    if (error) {
        log("SettingsStore: cannot write %s: %s", file.c_str(), error->c_str());
        return;
    }
    // The folder lock keeps other writers out, so this is the file just written; what changed
    // meanwhile waits for the next write.
    loaded = identityOf(file);
    for (const auto& [key, value] : written) {
        // Drops a change only if it is still the one saved. If a key was saved as "a" and set to
        // "b" meanwhile, "b" differs from the copy and stays waiting.
        if (auto found = waiting.find(key); found != waiting.end() && found->second == value)
            waiting.erase(found);
    }
}

}  // namespace platform
