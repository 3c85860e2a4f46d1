// The menu item model: the plain item's defaults, the localised children lists, the country that
// follows the settings store, and the playable rows made from their objects.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "screens/menu/ZKIMenuItem.h"
#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/ZKITopMenuItem.h"
#include "services/ZKUDefaults.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using Item = std::shared_ptr<ZKIMenuItem>;

// Adds nothing of its own; the tests need the environment for the localised texts, the countries
// and the settings store behind the items.
class ZKIMenuItemTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
};

// What one load of the children reported.
struct Load {
    int completions = 0;
    int errors = 0;
    ZKIMenuItem::SubMenus children;
};

// Asks an item for its children and returns what its callbacks reported. Both callbacks write to
// the local result, so this suits only items that answer before the call returns; a later answer
// would neither be seen nor find the result alive.
Load load(ZKIMenuItem& item) {
    Load load;
    item.subMenusWithCompletionBlock(
        [&load](const ZKIMenuItem::SubMenus& children) {
            ++load.completions;
            load.children = children;
        },
        [&load](const platform::Error&) { ++load.errors; });
    return load;
}

// A plain item answers its one completion at once with an empty list, and that is no error. The
// count of 1 also rules out a second completion.
TEST_F(ZKIMenuItemTest, APlainItemListsNothingAtOnceAndHasNeutralDefaults) {
    const auto item = ZKIMenuItem::menuItemWithName("Jazz");
    const auto loaded = load(*item);
    EXPECT_EQ(loaded.completions, 1);
    EXPECT_EQ(loaded.errors, 0);
    EXPECT_TRUE(loaded.children.empty());
    // Absent callbacks are simply not made.
    item->subMenusWithCompletionBlock(nullptr, nullptr);

    EXPECT_EQ(item->menuItemName(), "Jazz");
    EXPECT_EQ(item->accessoryKind(), ZKIMenuItem::kDisclosureIndicator);
    // These texts are absent, which is different from being empty.
    EXPECT_FALSE(item->contentDescription());
    EXPECT_FALSE(item->screenName());
    EXPECT_FALSE(item->emptyMessage());
    EXPECT_FALSE(item->menuItemSubTitle());
    EXPECT_FALSE(item->hasSearch());
    EXPECT_FALSE(item->recommendKestarTops());
    EXPECT_FALSE(item->subtitleHidden());
    // The filter is off by default and has to be asked for when the item is made.
    EXPECT_TRUE(ZKIMenuItem("Jazz", ZKIMenuItem::Filter::Shown).hasSearch());
}

TEST_F(ZKIMenuItemTest, TextsBecomeLocalisedPlainItemsAndItemsAndSectionsPassThrough) {
    const auto item = ZKIMenuItem::menuItemWithName("Radios");
    const ZKIMenuItem::Section section = {ZKIMenuItem::menuItemWithName("Tops")};

    // The key must be spelt exactly as in the string table. A key without a translation comes back
    // unchanged, as the second entry shows, so a slip would appear on screen as the raw key and
    // raise no error.
    const auto texts = ZKIMenuItem::localizedArrayString({"Favorte_menu_left", "No such key", item, section});
    ASSERT_EQ(texts.size(), 4U);
    // std::get throws when the entry holds another kind, so this checks the kind as well as the
    // text. A string remains a string here and is not yet an item.
    EXPECT_EQ(std::get<std::string>(texts[0]), "Favorites");
    EXPECT_EQ(std::get<std::string>(texts[1]), "No such key");
    EXPECT_EQ(std::get<Item>(texts[2]), item);
    EXPECT_EQ(std::get<ZKIMenuItem::Section>(texts[3]), section);

    // Goes one step further than the call above: each text is localised and then wrapped in an
    // item, while items and sections keep their place and identity.
    const auto children =
        ZKIMenuItem::localizedSubMenusWithStringsAndItems({"Favorte_menu_left", item, section});
    ASSERT_EQ(children.size(), 3U);
    const auto& plain = std::get<Item>(children[0]);
    // On a polymorphic object typeid gives the actual class, so a subclass of the item would fail
    // here.
    EXPECT_EQ(typeid(*plain), typeid(ZKIMenuItem));
    EXPECT_EQ(plain->menuItemName(), "Favorites");
    EXPECT_EQ(std::get<Item>(children[1]), item);
    EXPECT_EQ(std::get<ZKIMenuItem::Section>(children[2]), section);
}

// While no country is stored, each call to country() reads the settings afresh: the same item says
// France for FR and then Germany for DE. Nothing read this way may be kept in the item.
TEST_F(ZKIMenuItemTest, AnItemWithoutACountryFollowsTheDefaultCountry) {
    const auto item = ZKIMenuItem::menuItemWithName("Radios");
    ZKUDefaults::setDefaultCountryCode("FR");
    ASSERT_TRUE(item->country());
    EXPECT_EQ(item->country()->name, "France");
    ZKUDefaults::setDefaultCountryCode("DE");
    EXPECT_EQ(item->country()->name, "Germany");

    // A stored country stays.
    auto spain = std::make_shared<ENTCountry>();
    spain->name = "Spain";
    item->setCountry(spain);
    ZKUDefaults::setDefaultCountryCode("FR");
    // Compares pointers: the item returns the very country it was given, although the default has
    // changed to FR since.
    EXPECT_EQ(item->country(), spain);
}

// The subtitle is worked out on each read from three things in turn: whether it is hidden, whether
// the object is a station, and that station's city and frequency.
TEST_F(ZKIMenuItemTest, AStationRowShowsItsCityAndFrequencyUnlessItsSubtitleIsHidden) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setTitle("Jazz FM");
    radio->setImageURL("https://img.example/jazz.png");
    radio->setCityAndFrequency_aux("London 102.2");
    const auto row = ZKIRadioItem::radioItemWithRadio(radio);
    EXPECT_EQ(row->menuItemName(), "Jazz FM");
    EXPECT_EQ(row->menuItemImageResourceURL(), "https://img.example/jazz.png");
    EXPECT_EQ(row->streamableObject(), radio);
    EXPECT_EQ(row->accessoryKind(), ZKIMenuItem::kFavoriteToggle);
    EXPECT_EQ(row->menuItemSubTitle(), "London 102.2");
    // Read anew each time; a stored subtitle is never shown.
    row->setMenuItemSubTitle("stored");
    radio->setCityAndFrequency_aux("Leeds 99.1");
    // The station changed after the row was made, and the row shows the new text and not the
    // stored one.
    EXPECT_EQ(row->menuItemSubTitle(), "Leeds 99.1");
    row->setSubtitleHidden(true);
    EXPECT_EQ(row->menuItemSubTitle(), "");
    // A row that holds no station has no subtitle.
    row->setSubtitleHidden(false);
    // The subtitle is visible again by now, so the empty text below comes from the podcast being
    // no station and not from the flag.
    row->setStreamableObject(std::make_shared<ENTPodcast>());
    EXPECT_EQ(row->menuItemSubTitle(), "");
    EXPECT_TRUE(load(*row).children.empty());
}

// Uses the general ENTMusic, where the row test uses ENTTop, so the maker must accept both and
// take title, artist and artwork from what they share.
TEST_F(ZKIMenuItemTest, AChartSongRowShowsItsArtistAndAKeptSongIsOneToo) {
    auto song = std::make_shared<ENTMusic>();
    song->setTitle("Song");
    song->setSubTitle("Artist");
    song->setImageURL("https://img.example/song.png");
    const auto row = ZKITopMenuItem::topMenuItemWithMusicContent(song);
    EXPECT_EQ(row->menuItemName(), "Song");
    EXPECT_EQ(row->menuItemSubTitle(), "Artist");
    EXPECT_EQ(row->menuItemImageResourceURL(), "https://img.example/song.png");
    EXPECT_EQ(row->streamableObject(), song);
    EXPECT_EQ(row->accessoryKind(), ZKIMenuItem::kFavoriteToggle);
    EXPECT_FALSE(row->contentDescription());
}

// The subtitle is decided once, while the item is made: the release date if the episode has one,
// otherwise the title of its podcast. A change to either shows only in items made afterwards.
TEST_F(ZKIMenuItemTest, AnEpisodeRowShowsItsReleaseDateOrElseItsPodcastsTitle) {
    // Set before any date is formatted, because the zone decides which day the release falls on.
    zkxtest::ScopedTimeZone zone("Europe/Paris");
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setTitle("The Show");
    podcast->setImageURL("https://img.example/show.png");
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setTitle("Episode 1");
    episode->setParentPodcast(podcast);

    const auto undated = ZKIPodcastEpisodeMenuItem::podcastEpisodeMenuItemWithPodcastInfo(episode);
    EXPECT_EQ(undated->menuItemName(), "Episode 1");
    EXPECT_EQ(undated->menuItemSubTitle(), "The Show");
    // The episode has no artwork of its own here, so the row carries the podcast's.
    EXPECT_EQ(undated->menuItemImageResourceURL(), "https://img.example/show.png");
    EXPECT_EQ(undated->accessoryKind(), ZKIMenuItem::kNoAccessory);

    // 2017-05-04 23:30 UTC is already the 5th in Paris.
    episode->setReleaseDate(std::chrono::system_clock::from_time_t(1493940600));
    // A new item is needed to see the date, since the undated one has already fixed its text.
    // Paris is two hours ahead of UTC in May, so 23:30 becomes 01:30 on the following day.
    const auto dated = ZKIPodcastEpisodeMenuItem::podcastEpisodeMenuItemWithPodcastInfo(episode);
    EXPECT_EQ(dated->menuItemSubTitle(), "5/5/17");
    // Fixed when made.
    podcast->setTitle("Renamed");
    EXPECT_EQ(undated->menuItemSubTitle(), "The Show");
}

}  // namespace
