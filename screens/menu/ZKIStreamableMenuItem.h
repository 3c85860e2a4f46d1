#pragma once
// A row that plays one object (a station, a chart song, a podcast episode): the list hands its
// object to the main content controller. Never made directly: ZKIRadioItem, ZKITopMenuItem and
// ZKIPodcastEpisodeMenuItem make it from their object. No children, description, screen name or
// empty message.
//
// Made with std::make_shared by the subclasses' class operations. Main thread only. Nothing here
// throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIStreamableMenuItem : public ZKIMenuItem {
public:
    const std::shared_ptr<ENTStreamableObject>& streamableObject() const { return streamableObject_; }
    void setStreamableObject(std::shared_ptr<ENTStreamableObject> object) {
        streamableObject_ = std::move(object);
    }

protected:
    // Named by the object's title, with its artwork's address.
    explicit ZKIStreamableMenuItem(std::shared_ptr<ENTStreamableObject> object)
        : ZKIMenuItem(object->title().value_or("")), streamableObject_(std::move(object)) {
        setMenuItemImageResourceURL(streamableObject_->imageURL());
    }

private:
    std::shared_ptr<ENTStreamableObject> streamableObject_;
};
