#pragma once
// Nibs: named factories of views, registered in code. Loading one calls its factory with the owner
// (a custom view filling itself with the nib's content, or a controller taking the first view as its
// own), which connects its outlets, and answers the top-level views in order. A caller that wants a
// view of one class takes the one it expects and casts it: a view of another class gives none. The
// views the factory answers are awoken (View::awakeFromNib()) before load() answers them.
//
//     ui::Nib::registerNib("ZKIErrorView", [](ui::Responder* owner) {
//         auto& view = dynamic_cast<ErrorView&>(*owner);
//         ...
//         return std::vector<std::shared_ptr<ui::View>>{content};
//     });
//
// A class registers its nibs, as it does its scenes, from its static registerScenes(), which the
// library's registration calls.
// Registering a name again replaces its factory; loading an unknown name throws std::out_of_range.
// Main thread only; load() throws what the factory throws.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

class Nib {
public:
    using Factory = std::function<std::vector<std::shared_ptr<View>>(Responder* owner)>;

    static void registerNib(const std::string& name, Factory factory);
    static bool exists(const std::string& name);
    static std::vector<std::shared_ptr<View>> load(const std::string& name, Responder* owner = nullptr);
    // The last top-level view when it is a T, else none.
    template <class T>
    static std::shared_ptr<T> loadLast(const std::string& name, Responder* owner = nullptr) {
        auto views = load(name, owner);
        return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views.back());
    }
};

}  // namespace ui
