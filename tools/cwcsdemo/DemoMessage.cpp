/*
 * Shows a message as a plain card and reports its end, moving between two threads on the way.
 * show() gathers the texts on the library's queue and posts a block to the main queue, which
 * builds the card and gives it to the presenter with the message as delegate. Closing the card
 * calls onClose(), which logs the dismissal and goes back to the library's queue to finish the
 * message.
 */
#include "tools/cwcsdemo/DemoMessage.h"

#include <utility>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/text/JsonInteger.h"
#include "platform/ui/views/Label.h"

namespace {

using nlohmann::json;

// The number the tracking ping carries: alerts are made for the types 1, 3 and 4 and answer 1.
int reportedType(const json& settings) {
    // A type that is missing or not an integer counts as 0. Types 3 and 4 become 1, while 2 and 5
    // pass unchanged.
    const auto type = platform::integerValue(settings.value("type", json())).value_or(0);
    return type == 3 || type == 4 ? 1 : static_cast<int>(type);
}

std::shared_ptr<ui::Label> cardLabel(ui::Rect frame, std::string text, ui::Font font, ui::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextColor(color);
    return label;
}

std::string triggerText(const CWCrossSelling2Action& message) {
    switch (message.triggerType()) {
        case CWCrossSelling2Action::kTriggerAtOnce:
            return "shown at once";
        case CWCrossSelling2Action::kTriggerAfterDelay:
            return "shown after " + std::to_string(message.triggerDelay()) + " s";
        default:
            // The repeat count leaves out the first showing, hence the + 1: a count of 2 reads "3
            // times".
            return "every " + std::to_string(message.triggerRepeatDelay()) + " s, " +
                   std::to_string(message.triggerRepeatN() + 1) + " times";
    }
}

}  // namespace

// The parameter has been moved into the base by the time type_ is set, and it hides the accessor
// of the same name, so the type is read through this->settings().
DemoMessage::DemoMessage(json settings, Log log)
    : CWCrossSelling2Action(std::move(settings)),
      type_(reportedType(this->settings())),
      log_(std::move(log)) {}

// The factory's closure keeps its own copy of the log, and each message made gets another, so the
// caller's may go away.
void DemoMessage::registerForEveryType(const Log& log) {
    CWCrossSelling2ActionFactory::registerKind({1, 2, 3, 4, 5}, [log](const json& settings) {
        return std::make_shared<DemoMessage>(settings, log);
    });
}

std::string DemoMessage::name() const {
    return "message " + (identifier() ? std::to_string(*identifier()) : std::string("without id"));
}

void DemoMessage::show() {
    // What the card says is read here, on the library's queue, which owns the message.
    const std::string title =
        this->title().value_or("Message " + (identifier() ? std::to_string(*identifier()) : ""));
    // A missing or non-string "message" leaves the body empty; the card keeps its layout all the
    // same.
    const auto text = settings().find("message");
    const std::string body = text != settings().end() && text->is_string() ? text->get<std::string>() : "";
    const std::string caption = "Type " + std::to_string(type_) + ", " + triggerText(*this) + ", seen " +
                                std::to_string(timesExecuted()) + " times";
    // shared_from_this() gives the base type, hence the cast. The message must therefore be owned
    // by a shared_ptr when it is shown.
    auto weak = std::weak_ptr<DemoMessage>(std::static_pointer_cast<DemoMessage>(shared_from_this()));
    // The block carries copies of everything it displays and reads nothing from the message
    // itself, which belongs to the other queue. The weak pointer serves only as the delegate, so a
    // waiting block does not prolong the message's life.
    platform::Queue::main().async([weak, title, body, caption, name = name(), log = log_] {
        auto card = std::make_shared<ui::View>(ui::Rect{0, 0, kCardWidth, kCardHeight});
        card->setTestId("demoMessage");
        card->setBackgroundColor(ui::Color::white());
        card->layer().setCornerRadius(2);
        auto heading =
            cardLabel({16, 14, kCardWidth - 32, 26}, title, {"System-Bold", 18}, ui::Color::black());
        heading->setTestId("demoMessage.title");
        card->addSubview(heading);
        auto message =
            cardLabel({16, 44, kCardWidth - 32, 68}, body, {"System", 14}, ui::Color::rgb255(60, 60, 67));
        message->setNumberOfLines(4);
        message->setTestId("demoMessage.text");
        card->addSubview(message);
        card->addSubview(cardLabel({16, 120, kCardWidth - 32, 18}, caption, {"System", 12},
                                   ui::Color::rgb255(142, 142, 147)));
        auto presenter = CWCS2Dimshade::sharedInstance();
        // Set before the card appears, so that a close reaches this message's onClose().
        presenter->setDelegate(weak);
        presenter->setShowCloseButton(true);
        presenter->showWithContentView(card, CWCS2Dimshade::Animated::Yes);
        log(name + " shown");
    });
}

void DemoMessage::onClose() {
    // Detached first, so the shared presenter no longer points at a message that is done.
    CWCS2Dimshade::sharedInstance()->setDelegate({});
    log_(name() + " dismiss");
    auto weak = std::weak_ptr<DemoMessage>(std::static_pointer_cast<DemoMessage>(shared_from_this()));
    // The finish is reported on the library's queue, where the message is run, and not on the main
    // thread that delivers the close.
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
        platform::bindWeak(weak, [](DemoMessage& message) { message.reportFinished("dismiss"); }));
}
