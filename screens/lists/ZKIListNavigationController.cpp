/*
 * Links the stack and its list screen both ways; a shared_ptr must already own the stack.
 */
#include "screens/lists/ZKIListNavigationController.h"

void ZKIListNavigationController::setListViewController(const std::shared_ptr<ZKIListViewController>& list) {
    listViewController_ = list;
    if (list) list->setNavigationDelegate(shared_from_this());
}
