#pragma once
// The shared and weak handles of an object as its own class, when it inherits
// std::enable_shared_from_this through a base (a screen's shared_from_this() answers a
// ui::ViewController, a view's a ui::View):
//
//     const auto weak = platform::weakFrom(this);          // std::weak_ptr<ZKIGridViewController>
//     list->setContentDelegate(platform::sharedFrom(this));
//
// The object must be owned by a std::shared_ptr: otherwise std::bad_weak_ptr, as shared_from_this()
// throws. Callable from any thread that may use the object.

#include <memory>

namespace platform {

template <class T>
std::shared_ptr<T> sharedFrom(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

template <class T>
std::weak_ptr<T> weakFrom(T* object) {
    return sharedFrom(object);
}

}  // namespace platform
