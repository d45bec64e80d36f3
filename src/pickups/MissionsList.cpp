#include "pickups/MissionsList.h"

#include "meta/ProtectedPrefs.h"
#include "pickups/Catalogue.h"
#include "platform/SafeMath.h"

#include <array>
#include <string>

namespace {

// The missions in the order they are shown and paid. Keys and targets come from the catalogue.
struct Mission {
    Ref<Text> MissionsList::*text;
    const char* tag;
    const char* label;    // shown once the target is reached
    std::int32_t reward;  // coins paid once; the sword mission pays the sword itself
};
const std::array<Mission, 23> kMissions{{
    {&MissionsList::sword, "Sword", "SWORD ADD", 0},        {&MissionsList::pig, "Pig", "20K gold", 20000},
    {&MissionsList::book, "Book", "50K gold", 50000},       {&MissionsList::emerald, "Emerald", "18K gold", 18000},
    {&MissionsList::korz, "Korz", "50K gold", 50000},       {&MissionsList::arbuz, "Arbuz", "30K gold", 30000},
    {&MissionsList::bomb, "Bomb", "35K gold", 35000},       {&MissionsList::bow, "Bow", "80K gold", 80000},
    {&MissionsList::butl, "Butl", "50K gold", 50000},       {&MissionsList::cake, "Cake", "70K gold", 70000},
    {&MissionsList::cleaver, "Cleaver", "65K gold", 65000}, {&MissionsList::duck, "Duck", "10K gold", 10000},
    {&MissionsList::egg, "Egg", "10K gold", 10000},         {&MissionsList::wood, "Firewood", "110K gold", 110000},
    {&MissionsList::key, "Key", "50K gold", 50000},         {&MissionsList::kirpa, "Kirpa", "75K gold", 75000},
    {&MissionsList::mallet, "Mallet", "60K gold", 60000},   {&MissionsList::meat, "Meat", "30K gold", 30000},
    {&MissionsList::motyka, "Motyka", "10K gold", 10000},   {&MissionsList::r1, "Rub1", "100K gold", 100000},
    {&MissionsList::r2, "Rub2", "100K gold", 100000},       {&MissionsList::r3, "Rub3", "100K gold", 100000},
    {&MissionsList::shovel, "Shovel", "45K gold", 45000},
}};

// Created at 0 on a first start: every done flag and every count but "Pigs" (the marker, written
// first) and "Swords" (which reads 0 while missing).
constexpr std::array<const char*, 44> kFirstStartKeys{
    "sw",        "pg",    "bk",     "em",       "kz",    "az",      "bb",    "bw",    "bl",       "ce",      "cr",
    "dk",        "eg",    "wd",     "ky",       "ka",    "mt",      "mat",   "ma",    "r1",       "r2",      "r3",
    "sl",        "Bombs", "Korzs",  "Emeralds", "Books", "Bows",    "Butls", "Cakes", "Cleavers", "Ducks",   "Eggs",
    "Firewoods", "Keys",  "Kirpas", "Mallets",  "Meats", "Motykas", "Rub1s", "Rub2s", "Rub3s",    "Shovels", "Arbuzs",
};

}  // namespace

void MissionsList::Awake() {
    if (ProtectedPrefs::HasKey("Pigs")) return;  // initialised before
    ProtectedPrefs::SetInt("Pigs", 0);
    for (const char* key : kFirstStartKeys)
        if (!ProtectedPrefs::HasKey(key)) ProtectedPrefs::SetInt(key, 0);
    if (!ProtectedPrefs::HasKey("Potatos")) ProtectedPrefs::SetInt("Potatos", 1);  // one extra life to begin with
}

void MissionsList::Start() {
    for (const Mission& m : kMissions) {
        const Collectible& kind = *findCollectible(m.tag);
        const std::int32_t count = ProtectedPrefs::GetInt(kind.countKey);
        Text* line = (this->*m.text).get();
        if (count >= kind.target) {
            if (line) line->text = m.label;
            if (ProtectedPrefs::GetInt(kind.flagKey) == 0) {
                ProtectedPrefs::SetInt(kind.flagKey, 1);
                if (m.reward > 0) ProtectedPrefs::SetInt("Coins", satAdd(ProtectedPrefs::GetInt("Coins"), m.reward));
            }
        } else if (line) {
            line->text = std::to_string(count) + " / " + std::to_string(kind.target);
        }
    }
}
