#pragma once
// What the onboarding's country table tells the page it sits on: a country was chosen, the table
// scrolled, and the countries' load began and ended.
//
// Main thread only.

#include <memory>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/Protocol.h"

class ZKIOnBoardingCountriesTableViewDelegate : public platform::Protocol {
public:
    // "listFromCountry:"
    virtual void listFromCountry(const std::shared_ptr<ENTCountry>& country) = 0;
    virtual void closeList() = 0;
    virtual void countriesWillLoad() = 0;
    virtual void countriesDidLoad() = 0;
};
