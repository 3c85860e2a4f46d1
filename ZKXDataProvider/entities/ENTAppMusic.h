#pragma once
// An application music track. Only createFromJson() builds one and nothing
// calls it; screens only test whether an item is of this type.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTScrubbableObject.h"

class ENTAppMusic : public ENTScrubbableObject {
public:
    ENTAppMusic() = default;

    std::string className() const override { return "ENTAppMusic"; }
    std::optional<std::string> classDescription() const override { return "AppMusic"; }

    bool listen() const { return listen_; }
    void setListen(bool value) { listen_ = value; }
    bool free() const { return free_; }
    void setFree(bool value) { free_ = value; }
    const std::optional<std::string>& image() const { return image_; }
    void setImage(std::optional<std::string> value) { image_ = std::move(value); }
    const std::optional<std::string>& info() const { return info_; }
    void setInfo(std::optional<std::string> value) { info_ = std::move(value); }
    const std::optional<std::string>& filename() const { return filename_; }
    void setFilename(std::optional<std::string> value) { filename_ = std::move(value); }

    // Keys "title", "author", "image", "wikipedia", "id", "filename" and "free"
    // (a truth value); listen() is YES. Wrong-typed values are ignored.
    static std::shared_ptr<ENTAppMusic> createFromJson(const nlohmann::json& json);

private:
    bool listen_ = false;
    bool free_ = false;
    std::optional<std::string> image_;
    std::optional<std::string> info_;
    std::optional<std::string> filename_;
};
