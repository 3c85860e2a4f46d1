#pragma once
// A node of the catalogue navigation as the phone's menu shows it, until the menu-item model is
// built: its name (the localised text of its key, by which the screens recognise it) and the name
// of its row's icon. phoneRootMenu() stands for the root menu's sub-menus on a phone: "Home",
// "Radios", "Podcasts", "Tops", "Favorte_menu_left" and "Preferences", in that order.
//
// Made with std::make_shared; immutable. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class PendingMenuItem {
public:
    PendingMenuItem(std::string name, std::string imageName)
        : name_(std::move(name)), imageName_(std::move(imageName)) {}

    static std::vector<std::shared_ptr<PendingMenuItem>> phoneRootMenu();

    const std::string& name() const { return name_; }
    const std::string& imageName() const { return imageName_; }

private:
    std::string name_;
    std::string imageName_;
};
