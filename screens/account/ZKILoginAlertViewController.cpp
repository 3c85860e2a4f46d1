/*
 * Invites the user to log in, with a logo, a message, four feature lines and two buttons. loadView
 * builds the views and keeps hold of the constraints that change later; viewDidLoad fills in the
 * localised texts and picks the metrics for the device; viewDidLayoutSubviews then fits the column
 * and, where asked, the message's height on each layout pass. Both buttons dismiss the screen, and
 * the log-in button goes on to the login panel.
 */
#include "screens/account/ZKILoginAlertViewController.h"

#include <algorithm>
#include <utility>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"

namespace {

using ui::Edge;

constexpr double kMargin = 28;
constexpr double kLogoTopSpace = 20;
constexpr double kMessageHeight = 80;
constexpr double kFeatureHeight = 30;

// Adds a button across the column, `bottom` points above its lower edge. The colour of the fill
// and the position are the caller's; the title is set in viewDidLoad.
std::shared_ptr<ZKIQuickSandBoldButton> addButton(ui::View& root, const std::string& testId, ui::Color fill,
                                                  double bottom, double height) {
    auto button = std::make_shared<ZKIQuickSandBoldButton>();
    button->setTestId(testId);
    button->setBackgroundColor(fill);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont({kQuicksandBold, 17});
    root.addSubview(button);
    button->pin(Edge::Leading, kMargin);
    button->pin(Edge::Trailing, kMargin);
    button->pin(Edge::Bottom, bottom);
    button->pin(Edge::Height, height);
    return button;
}

}  // namespace

void ZKILoginAlertViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    root->setTestId("loginAlert");
    root->setBackgroundColor(OrbelinColors::statusBackgroundColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // The content keeps a phone's width in the middle of a tablet's screen.
    auto column = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    column->setTestId("loginAlert.column");
    root->addSubview(column);
    column->pin(Edge::CenterX);
    column->pin(Edge::Top, 0);
    column->pin(Edge::Bottom, 0);
    // Only a starting value: the constraint is kept so that viewDidLayoutSubviews can set the
    // width that fits the screen.
    columnWidth_ = column->pin(Edge::Width, 375);

    auto logo = LabelStyle{kQuicksandBold, 34, ui::Color::white(), ui::TextAlignment::Center}
                    .make<ZKIQuickSandBoldLabel>("loginAlert.logo", "Orbelin");
    column->addSubview(logo);
    logo->pin(Edge::Leading, kMargin);
    logo->pin(Edge::Trailing, kMargin);
    // The constraint is kept because viewDidLoad changes its constant on some phones.
    auto logoTop = logo->pin(Edge::Top, kLogoTopSpace);
    logoTop->setIdentifier("loginAlert.logoTopSpace");
    logoTopSpaceConstant_ = logoTop;
    logo->pin(Edge::Height, 44);

    auto message = LabelStyle{kQuicksandRegular, 15, ui::Color::white(), ui::TextAlignment::Center}
                       .make<ZKIQuickSandRegularLabel>("loginAlert.messageLabel", "");
    column->addSubview(message);
    message->pin(Edge::Leading, kMargin);
    message->pin(Edge::Trailing, kMargin);
    message->pin(Edge::Top, logo, Edge::Bottom, 16);
    // Kept for viewDidLayoutSubviews, which replaces the fixed height by the text's own when
    // fitsMessage_ is set.
    messageHeight_ = message->pin(Edge::Height, kMessageHeight);
    messageLabel_ = message;

    const LabelStyle feature{kQuicksandBold, 14, OrbelinColors::mainRedColor(), ui::TextAlignment::Center};
    std::shared_ptr<ui::View> above = message;
    double gap = 24;
    // Pairs each test id with the member that will refer to the label. The order here is the order
    // on the screen, from top to bottom.
    const std::pair<const char*, std::weak_ptr<ui::Label>*> features[] = {
        {"loginAlert.radioLabel", &radioLabel_},
        {"loginAlert.podcastLabel", &podcastLabel_},
        {"loginAlert.musicLabel", &musicLabel_},
        {"loginAlert.countryLabel", &countryLabel_}};
    for (const auto& [testId, outlet] : features) {
        auto label = feature.make<ZKIQuickSandBoldLabel>(testId, "");
        column->addSubview(label);
        label->pin(Edge::Leading, kMargin);
        label->pin(Edge::Trailing, kMargin);
        // Each label hangs from the one above and the first from the message, so a change of the
        // message's height moves all four. With the starting values the message ends at 20 + 44 +
        // 16 + 80 = 160, and the labels run from 184 to 304.
        label->pin(Edge::Top, above, Edge::Bottom, gap);
        label->pin(Edge::Height, kFeatureHeight);
        *outlet = label;
        above = label;
        // Only the first label stands apart from the message; the others follow without a gap.
        gap = 0;
    }

    // Weak, as the controller holds the view and the view its buttons: a strong target would close
    // the circle and keep the screen alive.
    const auto self = platform::weakFrom(this);
    auto login = addButton(*column, "loginAlert.orbelinLoginButton", OrbelinColors::mainRedColor(), 86, 46);
    login->addTarget(ui::TouchUpInside, self, &ZKILoginAlertViewController::orbelinButtonAction);
    orbelinLoginButton_ = login;
    // This button reaches from 28 to 72 above the column's lower edge and the log-in button from
    // 86 to 132, which leaves 14 points between them.
    auto skip = addButton(*column, "loginAlert.skipButton", ui::Color::clear(), 28, 44);
    skip->layer().setBorderWidth(1);
    skip->layer().setBorderColor(ui::Color::white());
    skip->addTarget(ui::TouchUpInside, self, &ZKILoginAlertViewController::skipButtonAction);
    skipButton_ = skip;

    setView(root);
}

void ZKILoginAlertViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The labels, buttons and constraints are used unchecked in this method because loadView has
    // built them by now.
    const auto message = messageLabel();
    // Zero lifts the limit on lines, so the long message wraps instead of being cut to one line.
    message->setNumberOfLines(0);
    message->setText(
        ui::L("LogIn and have a more personalized experience, be able to save, syncronize favorites on "
              "other devices"));

    skipButton()->setImageEdgeInsets({0, 0, 0, 0});
    radioLabel()->setText(ui::L("30 000 INTERNET RADIOS"));
    podcastLabel()->setText(ui::L("1 MILLION PODCASTS"));
    musicLabel()->setText(ui::L("PREVIEW TOP SELLING SONGS PER COUNTRY"));
    countryLabel()->setText(ui::L("120 COUNTRIES"));
    skipButton()->setTitle(ui::L("Skip"));
    orbelinLoginButton()->setTitle(ui::L("Log in"));
    for (const auto& button : {skipButton(), orbelinLoginButton()})
        button->layer().setCornerRadius(kCornerRadius);

    // Tablets and the phones excluded here keep what loadView set: the 15-point message, its
    // height of 80 and the logo space of 20.
    if (!Version::isIpad() && !Version::isIPhoneLessThan5()) {
        message->setFont({message->font().family, kTallPhoneMessageSize});
        // From the next layout pass on, the message's height follows its text.
        fitsMessage_ = true;
        logoTopSpaceConstant()->setConstant(kTallPhoneLogoTopSpace);
    }
}

void ZKILoginAlertViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A screen narrower than kColumnWidth gives the column its full width; a wider one leaves
    // space at both sides.
    const auto columnWidth = std::min(view()->bounds().size.width, kColumnWidth);
    // Written only when it differs, so that a pass that changes nothing does not ask for another.
    if (auto width = columnWidth_.lock(); width && width->constant() != columnWidth)
        width->setConstant(columnWidth);
    // The message's height follows its text at the width the column gives it.
    const auto message = messageLabel();
    const auto height = messageHeight_.lock();
    if (!fitsMessage_ || !message || !height) return;
    // The label is 2 * 28 = 56 narrower than the column: in a column of 375 the text wraps at 319.
    // The width is worked out from the column, as the label's own frame may still be that of the
    // previous width.
    const auto fitting = message->sizeThatFits({columnWidth - 2 * kMargin, 0}).height;
    if (fitting != height->constant()) height->setConstant(fitting);
}

void ZKILoginAlertViewController::skipButtonAction() {
    dismiss(true);
}

void ZKILoginAlertViewController::orbelinButtonAction() {
    // Read before dismiss(), which ends the link to the presenting screen. The block captures only
    // this weak pointer, so it does not need the alert to be alive when it runs; if the presenting
    // screen has gone, presentLoginPanel receives null.
    const std::weak_ptr<ui::ViewController> parent = presentingViewController();
    dismiss(true, [parent] { ZKILoginOrRegisterViewController::presentLoginPanel(parent.lock()); });
}
