#pragma once
// Who shows a house-ad view hears what it showed and what was tapped, and may give the entries to
// use when the stored list is empty ("getHouseAdsDefault", optional).
//
// Main thread only.

#include <vector>

#include "ads/HouseAdsObject.h"
#include "platform/Protocol.h"

class HouseAdsDelegate : public platform::Protocol {
public:
    // "houseAdsDidShow:", "houseAdsDidClicked:"
    virtual void houseAdsDidShow(const HouseAdsObject& houseAd) = 0;
    virtual void houseAdsDidClicked(const HouseAdsObject& houseAd) = 0;
    // "getHouseAdsDefault"
    virtual std::vector<HouseAdsObject> getHouseAdsDefault() { return {}; }
};
