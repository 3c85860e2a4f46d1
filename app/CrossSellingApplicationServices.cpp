/*
 * Forwards the cross-selling library's requests to the running application object and answers its
 * version questions from the current device. Each request that acts on the application goes
 * through withApplication, which deals with there being no application.
 */
#include "app/CrossSellingApplicationServices.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"

namespace {

// Runs the action on the shared application. When there is none the action is dropped, and the
// caller gets no sign of it.
template <class Action>
void withApplication(Action action) {
    if (auto application = ui::Application::shared()) action(*application);
}

}  // namespace

std::string CrossSellingApplicationServices::systemVersion() const {
    return ui::Device::current().systemVersion;
}

double CrossSellingApplicationServices::foundationVersionNumber() const {
    return ui::Device::current().foundationVersion;
}

void CrossSellingApplicationServices::setApplicationIconBadgeNumber(long number) {
    withApplication([number](ui::Application& application) {
        // The cast narrows, so the count has to fit an int.
        application.setApplicationIconBadgeNumber(static_cast<int>(number));
    });
}

void CrossSellingApplicationServices::registerForRemoteNotificationTypes(unsigned types) {
    withApplication([types](ui::Application& application) {
        application.registerUserNotificationTypes(types);
        application.registerForRemoteNotifications();
    });
}

void CrossSellingApplicationServices::registerUserNotificationSettings(unsigned types) {
    withApplication(
        [types](ui::Application& application) { application.registerUserNotificationTypes(types); });
}

// The options go on unchanged as notification types, so both use the same bits here.
void CrossSellingApplicationServices::requestNotificationAuthorization(unsigned options) {
    registerUserNotificationSettings(options);
}

void CrossSellingApplicationServices::registerForRemoteNotifications() {
    withApplication([](ui::Application& application) { application.registerForRemoteNotifications(); });
}
