#pragma once
// Opens the addresses the in-app messages lead to (a picture's action, an alert button's action, a
// link of a page) through the application (CWCrossSelling2ApplicationServices::openURL). Only
// addresses the library trusts are opened: http and https addresses with a host, and addresses of
// the application's own schemes. Everything else (file:, data:, javascript:, another
// application's scheme, an address with blanks or controls) is refused, with a log line that names
// its scheme only.
//
// Any thread; the application is called on the main queue. Nothing throws but std::bad_alloc.

#include <string>

class CWCrossSelling2LinkOpener {
public:
    CWCrossSelling2LinkOpener() = delete;

    // Whether `url` is an http or https address with a host: where pictures and pages may come from.
    static bool isWebAddress(const std::string& url);
    // Whether open() would hand `url` to the application.
    static bool canOpen(const std::string& url);
    // Hands `url` to the application when it may be opened; answers whether it did.
    static bool open(const std::string& url);
};
