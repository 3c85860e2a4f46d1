/*
 * Serves a catalogue answer from memory or from a file through the same two calls, scalar() and
 * forEach(). For a file, a first streamed parse keeps the top-level scalars and the byte range of
 * each top-level list. A walk then parses just that range, building one element at a time for the
 * callback. The offsets hold only for the bytes that were checked, so the file must stay unchanged
 * while the answer is in use.
 */
#include "ZKXDataProvider/update/ZKXCatalogueAnswer.h"

#include <cstdio>
#include <istream>
#include <streambuf>
#include <vector>

#include "platform/text/BoundedJson.h"

namespace {

using json = nlohmann::json;

// The bytes [begin, end) of a file as a stream, read a large block at a time; says how many bytes
// the reader has taken so far.
class FileRange : public std::streambuf {
public:
    FileRange(const std::filesystem::path& file, std::uint64_t begin, std::uint64_t end)
        : file_(std::fopen(file.c_str(), "rb")), next_(begin), end_(end), buffer_(1 << 20) {
        // A failed seek closes the file, so opened() reports it like a failed open.
        if (file_ && std::fseek(file_, static_cast<long>(begin), SEEK_SET) != 0) close();
    }
    ~FileRange() override { close(); }
    FileRange(const FileRange&) = delete;
    FileRange& operator=(const FileRange&) = delete;

    bool opened() const { return file_ != nullptr; }
    bool failed() const { return failed_; }
    // The offset in the file of the next byte the reader takes.
    std::uint64_t position() const { return next_ - static_cast<std::uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!file_ || next_ >= end_) return traits_type::eof();
        // Capped at the end of the range, so a walk of one list never sees the bytes that follow
        // it.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), end_ - next_));
        const std::size_t read = std::fread(buffer_.data(), 1, wanted, file_);
        // Bytes were still due before end_, so this is a failure and not a normal end; the parser
        // sees only an end of input, hence the flag.
        if (read == 0) {
            failed_ = true;
            return traits_type::eof();
        }
        next_ += read;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + read);
        return traits_type::to_int_type(*gptr());
    }

private:
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_;
    // Offset of the first byte not yet loaded; position() subtracts what is still unread. With
    // 1000 bytes loaded from offset 0 and 990 unread, it gives 10.
    std::uint64_t next_;
    std::uint64_t end_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

// The events every reader shares: each scalar goes to Reader::value(), and the nesting bound of
// outside JSON is counted as the document opens containers.
template <class Reader>
class Events {
public:
    bool null() { return reader().value(json()); }
    bool boolean(bool v) { return reader().value(json(v)); }
    bool number_integer(json::number_integer_t v) { return reader().value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return reader().value(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return reader().value(json(v)); }
    bool string(json::string_t& v) { return reader().value(json(std::move(v))); }
    bool binary(json::binary_t& v) { return reader().value(json(std::move(v))); }

protected:
    Reader& reader() { return static_cast<Reader&>(*this); }
    bool deeper() {
        // Counted on opening; the derived readers count down on closing. Returning false makes the
        // parser stop.
        if (++depth_ <= platform::kMaximumJsonDepth) return true;
        error_ = "the JSON nests deeper than " + std::to_string(platform::kMaximumJsonDepth) + " levels";
        return false;
    }

public:
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

protected:
    // Containers open now: 0 outside the document, 1 directly inside its root.
    std::size_t depth_ = 0;
    std::string error_;
};

// The first read of a file: the document is checked whole, and the top-level members are noted:
// the scalars' values and where the lists lie. Of two members of one name the later counts, as
// when the answer is held whole.
class Checker : public Events<Checker> {
    // value() is private, and the shared events call it through reader().
    friend class Events<Checker>;

public:
    explicit Checker(const FileRange& range) : range_(range) {}

    json scalars = json::object();
    std::map<std::string, ZKXCatalogueAnswer::Range> lists;

    bool key(json::string_t& name) {
        // Names deeper down are ignored, so key_ still names the top-level member when its list
        // closes.
        if (depth_ == 1 && rootIsObject_) key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) {
        if (depth_ == 0) rootIsObject_ = true;
        // An object member is recorded nowhere, but it still displaces an earlier scalar or list
        // of the same name.
        if (member()) forget();
        return deeper();
    }
    bool start_array(std::size_t) {
        if (member()) {
            forget();
            // The '[' has just been taken.
            listBegin_ = range_.position() - 1;
        }
        return deeper();
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool end_array() {
        // Depth 1 after the decrement means a top-level member has closed. In {"radios":[1,2]} the
        // '[' is at offset 10 and the ']' at 14, which gives the range 10 to 15.
        if (--depth_ == 1 && rootIsObject_) lists[key_] = {listBegin_, range_.position()};
        return true;
    }

private:
    bool member() const { return depth_ == 1 && rootIsObject_; }
    void forget() {
        scalars.erase(key_);
        lists.erase(key_);
    }
    bool value(json v) {
        if (member()) {
            forget();
            scalars[key_] = std::move(v);
        }
        return true;
    }

    const FileRange& range_;
    bool rootIsObject_ = false;
    std::string key_;
    std::uint64_t listBegin_ = 0;
};

// A walk of one list (the whole document read): each element built on its own and handed over.
class ElementWalker : public Events<ElementWalker> {
    friend class Events<ElementWalker>;

public:
    explicit ElementWalker(const ZKXCatalogueAnswer::Entry& entry) : entry_(entry) {}

    bool stopped() const { return stopped_; }

    bool key(json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) {
        // The list itself.
        if (depth_ == 0) return deeper();
        return open(json::array());
    }
    bool end_object() { return close(); }
    bool end_array() { return depth_ == 1 ? (--depth_, true) : close(); }

private:
    bool value(json v) {
        // With no container open, the scalar is itself an element of the list.
        if (building_.empty()) return deliver(v);
        place(std::move(v));
        return true;
    }
    bool open(json container) {
        // The list counts as level 1, so an element's outer container is level 2.
        if (!deeper()) return false;
        if (building_.empty()) {
            element_ = std::move(container);
            building_.push_back(&element_);
        } else {
            building_.push_back(place(std::move(container)));
        }
        return true;
    }
    bool close() {
        --depth_;
        building_.pop_back();
        // Closing an inner container only returns to its parent; closing the outermost one
        // completes the element.
        return building_.empty() ? deliver(element_) : true;
    }
    json* place(json v) {
        json& parent = *building_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // key_ is used as soon as its value starts, so names read later inside that value do no
        // harm. A repeated name overwrites the earlier value.
        json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool deliver(const json& element) {
        if (entry_(element)) return true;
        stopped_ = true;
        return false;
    }

    const ZKXCatalogueAnswer::Entry& entry_;
    json element_;
    std::string key_;
    // The open containers, outermost first. The pointers stay valid because only the innermost
    // container grows, and a child is popped before its parent takes another value.
    std::vector<json*> building_;
    bool stopped_ = false;
};

template <class Handler>
bool parse(FileRange& range, Handler& handler) {
    // Strict parsing refuses anything but blanks after the document. failed() is asked last, since
    // it is known only after reading.
    std::istream in(&range);
    return range.opened() && json::sax_parse(in, &handler, json::input_format_t::json, /*strict=*/true) &&
           !range.failed();
}

const json& nothing() {
    // Static, so that scalar() can return a reference when there is no value.
    static const json null;
    return null;
}

}  // namespace

ZKXCatalogueAnswer::ZKXCatalogueAnswer() : ZKXCatalogueAnswer(json::object()) {}

ZKXCatalogueAnswer::ZKXCatalogueAnswer(json answer)
    : whole_(std::make_shared<const json>(std::move(answer))) {}

std::optional<ZKXCatalogueAnswer> ZKXCatalogueAnswer::inFile(const std::filesystem::path& file,
                                                             std::string* why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // On an error the returned size means nothing, so an empty range is used and the parse below
    // is skipped.
    FileRange range(file, 0, ec ? 0 : size);
    Checker checker(range);
    if (ec || !parse(range, checker)) {
        if (why) *why = checker.error().empty() ? "cannot read " + file.string() : checker.error();
        return std::nullopt;
    }
    ZKXCatalogueAnswer answer;
    // The default constructor holds an empty object; whole_ must be null for the lookups to use
    // the file's data.
    answer.whole_.reset();
    answer.file_ = file;
    answer.scalars_ = std::move(checker.scalars);
    answer.lists_ = std::move(checker.lists);
    return answer;
}

const json& ZKXCatalogueAnswer::scalar(const char* key) const {
    const json& values = whole_ ? *whole_ : scalars_;
    if (!values.is_object()) return nothing();
    auto it = values.find(key);
    // Matters for an answer held whole; scalars_ never contains lists or objects.
    if (it == values.end() || it->is_array() || it->is_object()) return nothing();
    return *it;
}

bool ZKXCatalogueAnswer::forEach(const char* key, const Entry& entry) const {
    if (whole_) {
        if (!whole_->is_object()) return true;
        auto it = whole_->find(key);
        if (it == whole_->end() || !it->is_array()) return true;
        for (const auto& element : *it) {
            if (!entry(element)) return false;
        }
        return true;
    }
    auto list = lists_.find(key);
    if (list == lists_.end()) return true;
    // Each walk opens the file anew and keeps its own position, so parallel walks share no reading
    // state.
    FileRange range(file_, list->second.begin, list->second.end);
    ElementWalker walker(entry);
    return parse(range, walker) && !walker.stopped();
}
