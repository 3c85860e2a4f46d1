/*
 * Builds a plain screen with a heading over one line of text. The constructor localises both
 * texts, loadView has fillView put them into a fresh root view, and the setters change the stored
 * text and the label on show. fillView is static and keeps no state, so other screens can give
 * their own root the same look.
 */
#include "screens/ContentPlaceholderViewController.h"

#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/resources/Localization.h"

namespace {

using ui::Edge;

}  // namespace

ContentPlaceholderViewController::ContentPlaceholderViewController(Texts texts) : texts_(std::move(texts)) {
    // The keys are swapped for their localised texts once, here; setHeading and setText store what
    // they get unchanged, so their callers pass finished text.
    texts_.heading = ui::L(texts_.heading);
    texts_.text = ui::L(texts_.text);
}

void ContentPlaceholderViewController::fillView(ui::View& root, const std::string& name,
                                                const std::string& heading, const std::string& text) {
    root.setTestId(name);
    root.setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root.setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto title = LabelStyle{kQuicksandBold, 22, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>(name + ".heading", heading);
    root.addSubview(title);
    title->pin(Edge::Leading, 24);
    title->pin(Edge::Trailing, 24);
    title->pin(Edge::CenterY, -24);
    title->pin(Edge::Height, 30);

    auto line = LabelStyle{kQuicksandRegular, 15, OrbelinColors::letterRadionAlarmColor(),
                           ui::TextAlignment::Center, 0}
                    .make<ZKIQuickSandRegularLabel>(name + ".text", text);
    root.addSubview(line);
    line->pin(Edge::Leading, 32);
    line->pin(Edge::Trailing, 32);
    line->pin(Edge::Top, title, Edge::Bottom, 8);
    line->pin(Edge::Height, 40);
}

void ContentPlaceholderViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 400});
    fillView(*root, texts_.name, texts_.heading, texts_.text);
    // fillView returns nothing, so the labels are found again by the test ids it gave them; these
    // suffixes must match the ones there.
    heading_ = std::dynamic_pointer_cast<ui::Label>(root->viewWithTestId(texts_.name + ".heading"));
    text_ = std::dynamic_pointer_cast<ui::Label>(root->viewWithTestId(texts_.name + ".text"));
    setView(root);
}

void ContentPlaceholderViewController::setHeading(std::string heading) {
    texts_.heading = std::move(heading);
    // Before loadView there is no label to update; the stored text is enough, since loadView
    // builds the label from it.
    if (auto label = heading_.lock()) label->setText(texts_.heading);
}

void ContentPlaceholderViewController::setText(std::string text) {
    texts_.text = std::move(text);
    if (auto label = text_.lock()) label->setText(texts_.text);
}
