/*
 * Checks the small lookup entities, such as cities, countries and genres, which are filled
 * straight from one database row each. A create function takes a row pointer and picks out the
 * columns it knows; the plural functions do the same for a list of rows. The cases cover full
 * rows, NULL or missing columns, a null row pointer and the order of lists. ENTStream is the
 * exception: it is filled by hand, and only its description is looked at.
 */
#include <gtest/gtest.h>

#include "ZKXDataProvider/entities/ENTCity.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTFrequency.h"
#include "ZKXDataProvider/entities/ENTGenre.h"
#include "ZKXDataProvider/entities/ENTRadioList.h"
#include "ZKXDataProvider/entities/ENTState.h"
#include "ZKXDataProvider/entities/ENTStream.h"

namespace {

TEST(ReferenceEntities, ReadersFillTheirFieldsAndDescribeThem) {
    // One wide row serves all the readers, since each takes its own columns and ignores the rest.
    // The column "country" ends up as the state's countryId, and "city" as the city of the
    // frequency.
    ZKXDatabaseRow row{{"id", std::int64_t{3}},
                       {"name", std::string("Madrid")},
                       {"country", std::int64_t{34}},
                       {"code", std::string("es")},
                       {"use_states", std::int64_t{1}},
                       {"show_in_list", std::int64_t{1}},
                       {"frequency", std::string("101.3")},
                       {"city", std::int64_t{3}}};

    auto city = ENTCity::createCityFromDB(&row);
    EXPECT_EQ(city->description(), "<ENTCity id=3, name=Madrid>");
    auto genre = ENTGenre::createGenreFromDB(&row);
    EXPECT_EQ(genre->description(), "<ENTGenre id=3, name=Madrid>");
    auto state = ENTState::createStateFromDB(&row);
    EXPECT_EQ(state->objectID, 3);
    EXPECT_EQ(state->description(), "<ENTState name=Madrid, countryId=34>");
    auto country = ENTCountry::createCountryFromDB(&row);
    EXPECT_TRUE(country->use_states);
    EXPECT_EQ(country->description(), "<ENTCountry id=3, countryCode=es, enabled=yes, name=Madrid>");
    auto frequency = ENTFrequency::createFrequencyFromDB(&row);
    EXPECT_EQ(frequency->description(), "<ENTFrequency frequency=101.3, city=3>");
    auto list = ENTRadioList::createRadioListFromDB(&row);
    EXPECT_EQ(list->objectID, 3);
    EXPECT_EQ(list->name, "Madrid");

    // The quality is deliberately not set, so that the description has to print "(null)" for it.
    ENTStream stream;
    stream.identifier = 8;
    stream.streamURL = "http://s";
    stream.rank = 1;
    EXPECT_EQ(stream.description(), "<ENTStream identifier=8, url=http://s, quality=(null), rank=1>");
}

// The two flags treat missing data differently. The number in show_in_list is kept as an optional,
// so 0 and NULL remain distinct (0 against nullopt), while use_states is a plain flag in which
// NULL and a missing column both become false.
TEST(ReferenceEntities, MissingColumnsStayUnsetAndEnabledKeepsItsNumber) {
    ZKXDatabaseRow hiddenCountry{{"id", std::int64_t{9}}, {"show_in_list", std::int64_t{0}}};
    auto country = ENTCountry::createCountryFromDB(&hiddenCountry);
    EXPECT_FALSE(country->use_states);
    EXPECT_EQ(country->name, std::nullopt);
    EXPECT_EQ(country->enabled, 0);
    EXPECT_EQ(country->description(), "<ENTCountry id=9, countryCode=(null), enabled=yes, name=(null)>");

    ZKXDatabaseRow nulls{
        {"id", ZKXDatabaseNull{}}, {"show_in_list", ZKXDatabaseNull{}}, {"use_states", ZKXDatabaseNull{}}};
    auto nullCountry = ENTCountry::createCountryFromDB(&nulls);
    EXPECT_EQ(nullCountry->countryID, std::nullopt);
    EXPECT_EQ(nullCountry->enabled, std::nullopt);
    EXPECT_FALSE(nullCountry->use_states);
    EXPECT_EQ(nullCountry->description(),
              "<ENTCountry id=(null), countryCode=(null), enabled=no, name=(null)>");
}

// A null row pointer gives a null object, never an empty one, so callers have to test the result
// before using it.
TEST(ReferenceEntities, NoRowGivesNothingAndPluralsKeepRowOrder) {
    EXPECT_EQ(ENTCity::createCityFromDB(nullptr), nullptr);
    EXPECT_EQ(ENTGenre::createGenreFromDB(nullptr), nullptr);
    EXPECT_EQ(ENTCountry::createCountryFromDB(nullptr), nullptr);
    EXPECT_EQ(ENTState::createStateFromDB(nullptr), nullptr);
    EXPECT_EQ(ENTFrequency::createFrequencyFromDB(nullptr), nullptr);
    EXPECT_EQ(ENTRadioList::createRadioListFromDB(nullptr), nullptr);
    EXPECT_TRUE(ENTCountry::createCrountiesFromDB({}).empty());

    // Identifiers and names run backwards (2 before 1, "B" before "A"), so a list that had been
    // sorted would fail these checks.
    const ZKXDatabaseRows rows = {{{"id", std::int64_t{2}}, {"name", std::string("B")}},
                                  {{"id", std::int64_t{1}}, {"name", std::string("A")}}};
    auto cities = ENTCity::createCitiesFromDB(rows);
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0]->cityID, 2);
    EXPECT_EQ(cities[1]->name, "A");
    EXPECT_EQ(ENTGenre::createGenresFromDB(rows).size(), 2u);
    EXPECT_EQ(ENTState::createStatesFromDB(rows).size(), 2u);
    // These rows have neither a frequency nor a city column, and still both give an object:
    // missing columns do not drop a row.
    EXPECT_EQ(ENTFrequency::createFrequenciesFromDB(rows).size(), 2u);
    EXPECT_EQ(ENTRadioList::createRadioListsFromDB(rows).size(), 2u);
    EXPECT_EQ(ENTCountry::createCrountiesFromDB(rows)[1]->name, "A");
}

}  // namespace
