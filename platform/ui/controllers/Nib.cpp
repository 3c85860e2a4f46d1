/*
 * Keeps a table of view factories by name; load() runs one with the owner and then wakes each view
 * tree it returned.
 */
#include "platform/ui/controllers/Nib.h"

#include <map>
#include <stdexcept>

#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

// Built on first use, so registering from another file's static initialiser works too.
std::map<std::string, Nib::Factory, std::less<>>& nibs() {
    static std::map<std::string, Nib::Factory, std::less<>> all;
    return all;
}

}  // namespace

void Nib::registerNib(const std::string& name, Factory factory) {
    assertMainThread();
    // Refused here so that load() never calls an empty function.
    if (!factory) throw std::invalid_argument("the nib '" + name + "' has no factory");
    nibs()[name] = std::move(factory);
}

bool Nib::exists(const std::string& name) {
    assertMainThread();
    return nibs().contains(name);
}

std::vector<std::shared_ptr<View>> Nib::load(const std::string& name, Responder* owner) {
    assertMainThread();
    auto found = nibs().find(name);
    if (found == nibs().end()) throw std::out_of_range("no nib named '" + name + "'");
    // A copy: the factory may register nibs itself.
    auto factory = found->second;
    auto views = factory(owner);
    for (const auto& view : views) {
        // Null entries are skipped here but stay in the result.
        if (view) view->awakeTreeFromNib();
    }
    return views;
}

}  // namespace ui
