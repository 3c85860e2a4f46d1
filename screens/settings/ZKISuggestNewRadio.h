#pragma once
// The suggest-a-radio form: a station's name, its website and, optionally, its stream address, sent
// to the service as a proposal. A name and a website are required: without either an "Error" alert
// says so and nothing is sent. A proposal that passes is sent without waiting for the answer (a
// failure is not reported) and the sheet closes, animated. The return key moves from the name to the
// website to the stream address, where it sends; a tap on the form puts the keyboard away.
//
// presentPanel shows the scene "suggestNewRadio" of the storyboard "Settings" in a 320 x 270 sheet.
//
// Test ids: "suggestNewRadio" (the form), "suggestNewRadio.titleLabel", ".radioNameTextField",
// ".websiteTextField", ".streamUrlTextField", ".sendButton".
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that is
// not registered.

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class ZKISuggestNewRadio : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "suggestNewRadio";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 270;

    static void presentPanel();

    std::shared_ptr<ui::TextField> radioNameTextField() const { return radioNameTextField_.lock(); }
    std::shared_ptr<ui::TextField> websiteTextField() const { return websiteTextField_.lock(); }
    std::shared_ptr<ui::TextField> streamUrlTextField() const { return streamUrlTextField_.lock(); }

    void sendInformationAction();
    void closeKeyboard();
    bool textFieldShouldReturn(ui::TextField& field);

    void loadView() override;

private:
    std::weak_ptr<ui::TextField> radioNameTextField_;
    std::weak_ptr<ui::TextField> websiteTextField_;
    std::weak_ptr<ui::TextField> streamUrlTextField_;
};
