#pragma once
// The page's files (index.html, app.js, app.css from platform/web/page/), built into the binary at
// build time. An unknown name gives an empty text. Any thread; nothing throws.

#include <string_view>

namespace web {

std::string_view pageAsset(std::string_view name);

}  // namespace web
