#pragma once
// A node of the catalogue navigation tree: a list the user drills through, whose children load on
// demand, or (ZKIStreamableMenuItem.h) a row that plays one object. Every operation has a neutral
// default here; each kind overrides what it needs and the screens handle every kind through this
// class.
//
// subMenusWithCompletionBlock() keeps one contract for every kind:
// - the completion receives the children in display order; only the tablet's root menu gives
//   sections (arrays of items) instead of items;
// - the error callback receives an error whose code picks the list's message: 299 no chart
//   information, 199 no podcasts for the country, 1999 no episodes for the podcast, any other a
//   network error; only the service-backed kinds ever call it, the others give an empty list;
// - kinds that read the local catalogue or the favourites answer before returning, the others later
//   on the main queue, so a call made on the main thread is answered on it;
// - at most one callback per call, an absent callback is skipped, and nothing is cached.
//
// country() falls back to the settings store's current country, read anew each time and never
// stored: an item made without a country follows a later change of the default country.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc and what the
// catalogue throws when country() looks the current country up.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Error.h"

class ENTCountry;
class ZKIMenuRows;

class ZKIMenuItem : public std::enable_shared_from_this<ZKIMenuItem> {
public:
    // What a row shows at its trailing edge.
    enum AccessoryKind { kDisclosureIndicator = 0, kFavoriteToggle = 1, kNoAccessory = 2 };
    // Whether the list shows its filter bar above the children.
    enum class Filter { Hidden, Shown };

    // A section of the tablet's root menu.
    using Section = std::vector<std::shared_ptr<ZKIMenuItem>>;
    // One element of a list of children.
    using SubMenu = std::variant<std::shared_ptr<ZKIMenuItem>, Section>;
    using SubMenus = std::vector<SubMenu>;
    // What localizedArrayString() takes: texts beside items and sections.
    using Element = std::variant<std::string, std::shared_ptr<ZKIMenuItem>, Section>;
    using CompletionBlock = std::function<void(const SubMenus& subMenus)>;
    using ErrorBlock = std::function<void(const platform::Error& error)>;
    using RowsBlock = std::function<void(const ZKIMenuRows& rows)>;

    // "initMenuItemWithName:" (Filter::Hidden) and "initSearchableMenuItemWithName:" (Filter::Shown).
    explicit ZKIMenuItem(std::string menuItemName, Filter filter = Filter::Hidden);
    virtual ~ZKIMenuItem() = default;

    // A plain item with that name.
    static std::shared_ptr<ZKIMenuItem> menuItemWithName(std::string name);
    // The same elements in the same order, every text replaced by its localised text.
    static std::vector<Element> localizedArrayString(const std::vector<Element>& elements);
    // localizedArrayString(), every text then made a plain item named with it.
    static SubMenus localizedSubMenusWithStringsAndItems(const std::vector<Element>& elements);

    // Loads the children (see the contract above). Here: an empty list at once, never an error.
    virtual void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError);
    // The children as a list shows them, under the same contract: here those of
    // subMenusWithCompletionBlock(), held whole; the station lists give rows read a page at a time
    // (ZKIStationRows.h).
    virtual void rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError);
    virtual int accessoryKind() const { return kDisclosureIndicator; }
    // The subtitle of the item's list (and the title of the podcast-episodes pop-up).
    virtual std::optional<std::string> contentDescription() const { return std::nullopt; }
    // The analytics screen name of the item's list, "MENU_..."; none keeps the list's former one.
    virtual std::optional<std::string> screenName() const { return std::nullopt; }
    // Shown when the item has no children; none shows nothing.
    virtual std::optional<std::string> emptyMessage() const { return std::nullopt; }

    const std::string& menuItemName() const { return menuItemName_; }
    void setMenuItemName(std::string name) { menuItemName_ = std::move(name); }
    // The row's second line.
    virtual std::optional<std::string> menuItemSubTitle() const { return menuItemSubTitle_; }
    void setMenuItemSubTitle(std::optional<std::string> subTitle) { menuItemSubTitle_ = std::move(subTitle); }
    // The network address of the row's artwork.
    const std::optional<std::string>& menuItemImageResourceURL() const { return menuItemImageResourceURL_; }
    void setMenuItemImageResourceURL(std::optional<std::string> url) {
        menuItemImageResourceURL_ = std::move(url);
    }
    // An image of the application's resources (or a file URL); it wins over the address.
    const std::optional<std::string>& menuItemImageResourceName() const { return menuItemImageResourceName_; }
    void setMenuItemImageResourceName(std::optional<std::string> name) {
        menuItemImageResourceName_ = std::move(name);
    }
    // The list ends with the promotion row of the maker's chart app.
    bool recommendKestarTops() const { return recommendKestarTops_; }
    void setRecommendKestarTops(bool recommend) { recommendKestarTops_ = recommend; }
    // Station rows built from this item show no subtitle.
    bool subtitleHidden() const { return subtitleHidden_; }
    void setSubtitleHidden(bool hidden) { subtitleHidden_ = hidden; }
    bool hasSearch() const { return hasSearch_; }
    void setHasSearch(bool hasSearch) { hasSearch_ = hasSearch; }
    // The stored country, else the current one of the settings store.
    std::shared_ptr<ENTCountry> country() const;
    void setCountry(std::shared_ptr<ENTCountry> country) { country_ = std::move(country); }
    // The name of country(); empty when it has none.
    std::string countryName() const;
    // Carried by every item; nothing sets or reads it.
    const std::optional<std::string>& currentCountryName() const { return currentCountryName_; }
    void setCurrentCountryName(std::optional<std::string> name) { currentCountryName_ = std::move(name); }

protected:
    // For kinds whose rows are their children: subMenusWithCompletionBlock() by way of
    // rowsWithCompletionBlock(), every row built.
    void subMenusFromRows(CompletionBlock completion, ErrorBlock onError);

private:
    std::string menuItemName_;
    std::optional<std::string> menuItemSubTitle_;
    std::optional<std::string> menuItemImageResourceURL_;
    std::optional<std::string> menuItemImageResourceName_;
    bool recommendKestarTops_ = false;
    bool subtitleHidden_ = false;
    bool hasSearch_ = false;
    std::shared_ptr<ENTCountry> country_;
    std::optional<std::string> currentCountryName_;
};
