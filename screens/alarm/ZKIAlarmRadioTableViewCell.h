#pragma once
// A row of the alarm's station list. The info cell ("alarmInfoCell") is one text across the row (the
// explanation, a heading or the last-played choice); the station cell ("alarmRadioCell") shows the
// station's artwork and title. makeInfoCell() and makeRadioCell() build them for the table's
// registrations. Test ids: "alarmRadioCell.radioImage", "alarmRadioCell.radioLabel",
// "alarmRadioCell.infoLabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKIAlarmRadioTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kPlaceholderImage = "listPlaceholder";

    using ui::TableViewCell::TableViewCell;

    static std::shared_ptr<ZKIAlarmRadioTableViewCell> makeInfoCell();
    static std::shared_ptr<ZKIAlarmRadioTableViewCell> makeRadioCell();

    std::shared_ptr<ui::ImageView> radioImage() const { return radioImage_.lock(); }
    std::shared_ptr<ui::Label> radioLabel() const { return radioLabel_.lock(); }
    std::shared_ptr<ui::Label> infoLabel() const { return infoLabel_.lock(); }

    // The station's artwork (loaded by the image loader, an earlier load cancelled) and title.
    void populateCellWithRadio(const ENTRadio& radio);
    // Centred, on as many lines as the text needs.
    void populateCellWithTitle(const std::string& text);
    void populateCellWithInfo(const std::string& text);
    void populateCellWithButton(const std::string& text);

private:
    std::weak_ptr<ui::ImageView> radioImage_;
    std::weak_ptr<ui::Label> radioLabel_;
    std::weak_ptr<ui::Label> infoLabel_;
};
