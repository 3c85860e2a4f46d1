/*
 * Builds the rating card in two stages. A scene function registered under kNibName lays out the
 * box, picture, question and buttons, and setup() then loads that scene and fills in the texts and
 * the picture for the card's type, so registerScenes() has to run before the first create(). The
 * scene function leaves its views in the card's weak members, where setup() finds them through the
 * accessors. A tap goes from a button through its action method to the delegate.
 */
#include "kit/ZKIAppRaterPopupView.h"

#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/Localization.h"

namespace {

// The box's insides by idiom: the picture's side, the question's point size, the buttons' height.
struct Metrics {
    ui::Size box;
    double image;
    double textSize;
    double buttonHeight;
};

// The idiom is read at each call, and any idiom but Pad gets the phone's sizes. The tables are
// static so that the returned reference stays valid.
const Metrics& metrics() {
    static const Metrics phone{{280, 280}, 96, 17, 44};
    static const Metrics pad{{360, 340}, 128, 20, 48};
    return ui::Device::current().idiom == ui::Idiom::Pad ? pad : phone;
}

constexpr double kMargin = 20;
constexpr double kButtonSpacing = 12;

std::shared_ptr<ZKIQuickSandBoldButton> answerButton(const std::string& testId, ui::Color fill,
                                                     double height) {
    auto button = std::make_shared<ZKIQuickSandBoldButton>();
    button->setTestId(testId);
    button->setBackgroundColor(fill);
    button->setTitleColor(ui::Color::white());
    // The title grows with the button: a height of 44 gives 17.6 points, 48 gives 19.2.
    button->titleLabel().setFont({"System", height * 0.4});
    return button;
}

}  // namespace

ZKIAppRaterPopupView::ZKIAppRaterPopupView(const ui::Rect& frame,
                                           platform::WeakDelegate<ZKIAppRaterPopupViewDelegate> delegate,
                                           Type type)
    : ui::View(frame), delegate_(std::move(delegate)), type_(type) {}

std::shared_ptr<ZKIAppRaterPopupView> ZKIAppRaterPopupView::create(
    const ui::Rect& frame, platform::WeakDelegate<ZKIAppRaterPopupViewDelegate> delegate, Type type) {
    auto card = std::make_shared<ZKIAppRaterPopupView>(frame, std::move(delegate), type);
    // This waits until make_shared has returned, because the scene function takes a weak pointer
    // to the card, and an object still under construction has no shared owner.
    card->setup();
    return card;
}

ui::Size ZKIAppRaterPopupView::boxSize() {
    return metrics().box;
}

std::string ZKIAppRaterPopupView::name(Type type) {
    return type == Enjoy ? "enjoy" : "rate";
}

void ZKIAppRaterPopupView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        // The owner is the card that setup() passes when it loads the nib. An owner of another
        // class makes this reference cast throw std::bad_cast.
        auto& card = dynamic_cast<ZKIAppRaterPopupView&>(*owner);
        const auto name = ZKIAppRaterPopupView::name(card.type_);
        const auto& m = metrics();
        // The buttons get a weak target. The card holds the content and, through it, the buttons,
        // so a strong pointer back would close a cycle and keep the card alive.
        const auto self = platform::weakFrom(&card);

        auto content = std::make_shared<ui::View>();
        auto box = std::make_shared<ui::View>(ui::Rect{{0, 0}, m.box});
        box->setTestId(name + ".box");
        box->setBackgroundColor(ui::Color::white());
        box->layer().setCornerRadius(8);
        content->addSubview(box);
        // Centred with a fixed width and height, the box keeps its size while the content around
        // it stretches with the card.
        box->pin(ui::Edge::CenterX);
        box->pin(ui::Edge::CenterY);
        box->pin(ui::Edge::Width, m.box.width);
        box->pin(ui::Edge::Height, m.box.height);

        auto image = std::make_shared<ui::ImageView>();
        image->setTestId(name + ".image");
        image->setContentMode(ui::ContentMode::AspectFit);
        box->addSubview(image);
        image->pin(ui::Edge::Top, 28);
        image->pin(ui::Edge::CenterX);
        image->pin(ui::Edge::Width, m.image);
        image->pin(ui::Edge::Height, m.image);
        // The member is weak, so the view has to be in the box before the local pointer goes; the
        // label and the buttons are kept the same way.
        card.mainImageView_ = image;

        auto label = std::make_shared<ZKIQuickSandRegularLabel>();
        label->setTestId(name + ".label");
        label->setFont({"System", m.textSize});
        label->setTextColor(OrbelinColors::mainGrayColor());
        label->setAlignment(ui::TextAlignment::Center);
        label->setNumberOfLines(0);
        box->addSubview(label);
        label->pin(ui::Edge::Top, image, ui::Edge::Bottom, 16);
        label->pin(ui::Edge::Leading, kMargin);
        label->pin(ui::Edge::Trailing, kMargin);
        // Three times the point size, 51 points on a phone. There the label runs from 28 + 96 + 16
        // = 140 down to 191, and the buttons start at 280 - 24 - 44 = 212. On a pad it ends at 232
        // and they start at 268. Larger metrics have to fit in that gap.
        label->pin(ui::Edge::Height, 3 * m.textSize);
        card.mainLabel_ = label;

        // "No" at the bottom left, "Yes" at the bottom right.
        const double buttonWidth = (m.box.width - 2 * kMargin - kButtonSpacing) / 2;
        // Each button is pinned to its own side at the margin, and the width leaves kButtonSpacing
        // between them: (280 - 40 - 12) / 2 = 114 points on a phone, 154 on a pad.
        const auto addButton = [&](const char* answer, ui::Color fill, ui::Edge side,
                                   void (ZKIAppRaterPopupView::*action)()) {
            auto button = answerButton(name + "." + answer, fill, m.buttonHeight);
            button->addTarget(ui::TouchUpInside, self, action);
            box->addSubview(button);
            button->pin(side, kMargin);
            button->pin(ui::Edge::Bottom, 24);
            button->pin(ui::Edge::Width, buttonWidth);
            button->pin(ui::Edge::Height, m.buttonHeight);
            return button;
        };
        card.noButton_ = addButton("no", OrbelinColors::deleteButtonBackgroundColor(), ui::Edge::Leading,
                                   &ZKIAppRaterPopupView::noButtonAction);
        card.yesButton_ = addButton("yes", OrbelinColors::mainRedColor(), ui::Edge::Trailing,
                                    &ZKIAppRaterPopupView::yesButtonAction);

        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

void ZKIAppRaterPopupView::setup() {
    setTestId(name(type_) + ".card");
    setBackgroundColor(ui::Color::clear());
    // Loading comes before the lines below, since the accessors answer null until the scene
    // function has filled the weak members.
    customView_ = ui::Nib::loadLast<ui::View>(kNibName, this);
    customView_->setBackgroundColor(ui::Color::clear());
    if (auto button = yesButton()) button->setTitle(ui::L("Yes"));
    if (auto button = noButton()) button->setTitle(ui::L("No"));
    if (auto image = mainImageView())
        image->setImage(ui::Image::named(type_ == Enjoy ? "popup_apprater_like" : "popup_apprater_rate"));
    if (auto label = mainLabel())
        label->setText(ui::L(type_ == Enjoy ? "Do you enjoy using this app?" : "Can you please rate it?"));
    // The content is placed in the card's own coordinates, hence bounds() and not the frame; the
    // mask then makes it follow the card's size.
    customView_->setFrame(bounds());
    customView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(customView_);
}

void ZKIAppRaterPopupView::yesButtonAction() {
    // The selector and the member pointer name the same operation and have to be changed together.
    delegate_.callOptional(ZKIAppRaterPopupViewDelegate::kYesButtonPressedSelector,
                           &ZKIAppRaterPopupViewDelegate::yesButtonPressed);
}

void ZKIAppRaterPopupView::noButtonAction() {
    delegate_.callOptional(ZKIAppRaterPopupViewDelegate::kNoButtonPressedSelector,
                           &ZKIAppRaterPopupViewDelegate::noButtonPressed);
}
