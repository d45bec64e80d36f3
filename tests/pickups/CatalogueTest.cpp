/*
 * Holds the pickup table to its exact texts, its completeness and its behaviour in play. The text
 * and lookup tests read the shared table through its finder functions, while the fault tests spoil
 * private copies, so the shared table stays as it was for later tests. The last test hands each
 * kind of the table to the player through PickupFixture, so a newly added row is covered without a
 * change here.
 */
#include "PickupFixture.h"
#include "content/ContentCheck.h"
#include "pickups/Catalogue.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The pop-ups and the missions panel's labels are the game's own texts: made from each kind's reward,
// they must come out exactly as these.
TEST(Catalogue, TextsMadeFromTheRewardsAreTheGamesOwn) {
    // Keyed by pop-up id, which is not the order of the missions panel: Sword has id 4 but comes
    // first in that list.
    const std::map<int, const char*> popups = {
        {1, "COMPLETED!\n YOUR BONUS: 10K GOLD."},   {2, "COMPLETED!\n YOUR BONUS: 35K GOLD."},
        {3, "COMPLETED!\n YOUR BONUS: 30K GOLD."},   {4, "COMPLETED!\n YOUR BONUS: SWORD."},
        {5, "COMPLETED!\n YOUR BONUS: 50K GOLD."},   {6, "COMPLETED!\n YOUR BONUS: 70K GOLD."},
        {7, "COMPLETED!\n YOUR BONUS: 10K GOLD."},   {8, "COMPLETED!\n YOUR BONUS: 75K GOLD."},
        {9, "COMPLETED!\n YOUR BONUS: 80K GOLD."},   {10, "COMPLETED!\n YOUR BONUS: 50K GOLD."},
        {11, "COMPLETED!\n YOUR BONUS: 65K GOLD."},  {12, "COMPLETED!\n YOUR BONUS: 110K GOLD."},
        {13, "COMPLETED!\n YOUR BONUS: 60K GOLD."},  {14, "COMPLETED!\n YOUR BONUS: 30K GOLD."},
        {15, "COMPLETED!\n YOUR BONUS: 10K GOLD."},  {16, "COMPLETED!\n YOUR BONUS: 100K GOLD."},
        {17, "COMPLETED!\n YOUR BONUS: 100K GOLD."}, {18, "COMPLETED!\n YOUR BONUS: 100K GOLD."},
        {19, "COMPLETED!\n YOUR BONUS: 45K GOLD."},  {20, "YAHOO-H!\n BAG +150 GOLD."},
        {21, "COMPLETED!\n YOUR BONUS: 50K GOLD."},  {22, "COMPLETED!\n YOUR BONUS: 18K GOLD."},
        {23, "COMPLETED!\n YOUR BONUS: 50K GOLD."},  {24, "COMPLETED!\n YOUR BONUS: 20K GOLD."},
    };
    for (const auto& [id, text] : popups) {
        const PickupType* row = findPopup(id);
        // Stops the test on a missing row, because the next line dereferences it.
        ASSERT_NE(row, nullptr) << "pop-up " << id;
        EXPECT_EQ(popupText(*row), text) << "pop-up " << id << " (" << row->tag << ")";
    }
    // Zero means a kind has no pop-up, so a search for it must not return such a row.
    EXPECT_EQ(findPopup(0), nullptr);

    const std::map<std::string, const char*> labels = {
        {"Sword", "SWORD ADD"}, {"Pig", "20K gold"},       {"Book", "50K gold"},    {"Emerald", "18K gold"},
        {"Korz", "50K gold"},   {"Arbuz", "30K gold"},     {"Bomb", "35K gold"},    {"Bow", "80K gold"},
        {"Butl", "50K gold"},   {"Cake", "70K gold"},      {"Cleaver", "65K gold"}, {"Duck", "10K gold"},
        {"Egg", "10K gold"},    {"Firewood", "110K gold"}, {"Key", "50K gold"},     {"Kirpa", "75K gold"},
        {"Mallet", "60K gold"}, {"Meat", "30K gold"},      {"Motyka", "10K gold"},  {"Rub1", "100K gold"},
        {"Rub2", "100K gold"},  {"Rub3", "100K gold"},     {"Shovel", "45K gold"},
    };
    // The missions panel lists these first, in this order; kinds added later come after them.
    const std::vector<std::string> first{"Sword",  "Pig",  "Book",    "Emerald", "Korz", "Arbuz",    "Bomb",  "Bow",
                                         "Butl",   "Cake", "Cleaver", "Duck",    "Egg",  "Firewood", "Key",   "Kirpa",
                                         "Mallet", "Meat", "Motyka",  "Rub1",    "Rub2", "Rub3",     "Shovel"};
    // Collected in the order missions() gives. Only the leading part is compared, so new kinds may
    // follow, but none may be put in between.
    std::vector<std::string> order;
    for (const PickupType* kind : missions()) order.emplace_back(kind->tag);
    // Without this check a shorter list would send the iterator below past its end.
    ASSERT_GE(order.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + std::ptrdiff_t(first.size())), first);
    for (const auto& [tag, label] : labels) EXPECT_EQ(missionLabel(pickupType(tag)), label) << tag;

    // A reward that is no whole number of thousands is written out.
    PickupType odd = pickupType("Pig");
    // Changes a copy of the row. 20000 is written as 20K, but 12500 would lose its last 500 if it
    // were cut to thousands, so all its digits appear.
    odd.reward.coins = 12500;
    EXPECT_EQ(popupText(odd), "COMPLETED!\n YOUR BONUS: 12500 GOLD.");
    EXPECT_EQ(missionLabel(odd), "12500 gold");
}

TEST(Catalogue, TheTableAndItsContentAreComplete) {
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults themselves.
    EXPECT_EQ(tableFaults(pickupTypes()), std::vector<std::string>{});
    EXPECT_EQ(content::contentFaults(), std::vector<std::string>{});
    EXPECT_EQ(findPickup("Obstracles"), nullptr);
    // A potato can be picked up, but it is not one of the collectibles, so this narrower lookup
    // must not find it.
    EXPECT_EQ(findCollectible("Potato"), nullptr);
    // The picture's name is not built from the tag here, so it has to be kept in the row.
    EXPECT_EQ(std::string(pickupType("Kirpa").picture), "kirkaEffectIco");
}

TEST(Catalogue, ALookupOfAKindWithoutARowNamesIt) {
    try {
        // The lookup has to throw instead of returning some default row. Another exception type
        // would not be caught below and would fail the test as well.
        pickupType("NoSuchKind");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"NoSuchKind\""), std::string::npos) << e.what();
    }
}

namespace {
// The tag must be in the rows, since the result of the search is dereferenced without a check. The
// reference points into the vector and does not outlive a change that moves its elements.
PickupType& at(std::vector<PickupType>& rows, const char* tag) {
    return *std::find_if(rows.begin(), rows.end(), [&](const PickupType& r) { return std::string(r.tag) == tag; });
}
}  // namespace

// Each row left incomplete, or clashing with another, is named with what it lacks.
TEST(Catalogue, AFaultyRowIsNamedWithWhatItLacks) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the rows passed to them.
        void (*spoil)(std::vector<PickupType>&);
        std::string fault;
    };
    // The upper limits in the expected texts come from collectibles() and slotted(), so they grow
    // with the table. The doubled row relies on the standard's rule that push_back may take an
    // element of the same vector.
    const Case cases[] = {
        {"a row twice", [](std::vector<PickupType>& rows) { rows.push_back(at(rows, "Duck")); },
         "pickup \"Duck\": is in the table twice"},
        {"no pop-up", [](std::vector<PickupType>& rows) { at(rows, "Duck").popup = 0; },
         "pickup \"Duck\": has no pop-up id"},
        {"a pop-up taken", [](std::vector<PickupType>& rows) { at(rows, "Duck").popup = 4; },
         "pickup \"Duck\": pop-up id 4 is \"Sword\"'s too"},
        {"no missions line", [](std::vector<PickupType>& rows) { at(rows, "Duck").listed = 0; },
         "pickup \"Duck\": missions line 0 is not one of 1.." + std::to_string(collectibles().size())},
        {"no slot turn", [](std::vector<PickupType>& rows) { at(rows, "Duck").slots.turn = 0; },
         "pickup \"Duck\": slot turn 0 is not one of 1.." + std::to_string(slotted().size())},
        {"no target", [](std::vector<PickupType>& rows) { at(rows, "Duck").target = 0; },
         "pickup \"Duck\": has no mission target"},
        {"no caption", [](std::vector<PickupType>& rows) { at(rows, "Duck").caption = ""; },
         "pickup \"Duck\": has no caption for the missions panel"},
        {"no reward", [](std::vector<PickupType>& rows) { at(rows, "Duck").reward = {}; },
         "pickup \"Duck\": needs one reward: coins or the sword"},
        {"another's key", [](std::vector<PickupType>& rows) { at(rows, "Duck").countKey = "Pigs"; },
         "pickup \"Duck\": saves under \"Pigs\", a key of another kind"},
        {"no flag", [](std::vector<PickupType>& rows) { at(rows, "Duck").flagKey = ""; },
         "pickup \"Duck\": has no count key or no done flag key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one case's damage cannot produce the fault another
        // is looking for.
        std::vector<PickupType> rows(pickupTypes().begin(), pickupTypes().end());
        c.spoil(rows);
        const auto faults = tableFaults(rows);
        // Looks for the fault among those reported, as one spoiled field may break more than one
        // rule: a doubled row also repeats its pop-up id.
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << ::testing::PrintToString(faults);
    }
}

using CatalogueInPlay = PickupFixture;

// Every kind of the table is taken when it reaches the player: it is gone and counted.
TEST_F(CatalogueInPlay, EveryKindIsTakenWhenItReachesThePlayer) {
    for (const PickupType& row : pickupTypes()) {
        SCOPED_TRACE(row.tag);
        // Power-ups leave flags and timers in static state, so each kind starts from a clean run
        // and from a count of zero.
        RunState::resetClassState();
        Stats::reset();
        // A Ref can be asked whether its object still exists after the step, which a plain
        // reference could not.
        Ref<GameObject> pickup = give(row.tag);
        step(0);
        EXPECT_FALSE(pickup) << row.tag << " is not taken";
        EXPECT_EQ(Stats::get(std::string("pickup.") + row.tag), 1) << row.tag << " is not counted";
    }
}
