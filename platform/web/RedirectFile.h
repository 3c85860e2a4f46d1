#pragma once
// The page that opens the renderer in a browser without putting the token on a command line (where
// every local user could read it in /proc): a 0600 HTML file in $XDG_RUNTIME_DIR/orbelin/ that
// redirects to the address; only the file's path goes to the browser. The file is removed when the
// object goes. Main thread; the constructor throws std::runtime_error with the reason when there is
// no runtime folder or the file cannot be written.

#include <filesystem>
#include <string>

namespace web {

class RedirectFile {
public:
    explicit RedirectFile(const std::string& url);
    ~RedirectFile();
    RedirectFile(const RedirectFile&) = delete;
    RedirectFile& operator=(const RedirectFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // file://<path>, what the browser is given.
    std::string fileUrl() const { return "file://" + path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace web
