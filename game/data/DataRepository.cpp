/*
 * Loads the game's data documents into one shared repository, answers look-ups on it and works out
 * what traps and their tiers cost. get_Instance builds the repository on first use; the static
 * look-ups only read Instance, so get_Instance has to succeed before they have anything to give. A
 * trap price runs through RememberedPrice to BuildPrice, which joins the record's price, the
 * upgrade line, the player's upgrade level and the number of traps placed. RememberedPrice keeps
 * the last price of each kind with the inputs behind it and reuses it while they stand. A
 * PriceReadRun lets a batch of reads check the shared inputs once.
 */
#include "game/data/DataRepository.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/board/FieldManager.h"
#include "game/data/UpgradeLines.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

// Stays null until a load has gone through completely, so a repository that can be seen here has
// all its tables read.
DataRepository* DataRepository::Instance = nullptr;

namespace
{
using System::String;

// Text keys the loader fills in where a document leaves them empty. They
// carry the localiser's key marker: the windows set record texts as stored
// and their text meshes translate only what begins with it.
constexpr const char* kNamePattern = "${0}_NAME";
constexpr const char* kDescPattern = "${0}_DESC";
// {0} is the kind's key and {1} the tier number: key ABC with tier 2 gives "$ABC_TIER2_NAME".
constexpr const char* kTierNamePattern = "${0}_TIER{1}_NAME";
constexpr const char* kTierDescPattern = "${0}_TIER{1}_DESC";
constexpr const char* kSpellNamePattern = "$SPELL_{0}_NAME";
constexpr const char* kSpellDescPattern = "$SPELL_{0}_DESC";
constexpr const char* kSpellBonusPattern = "$SPELL_{0}_BONUS";
// An entity has two names, so it gets a pair of keys, one ending in A and one in B.
constexpr const char* kUnitNamePatternA = "$UNIT_{0}_NAME_A";
constexpr const char* kUnitNamePatternB = "$UNIT_{0}_NAME_B";
constexpr const char* kAchievementNamePattern = "$ACHIEVEMENT_{0}_NAME";
constexpr const char* kAchievementDescPattern = "$ACHIEVEMENT_{0}_DESC";
// The tips are shown through the localiser's translation, which needs the
// marker too.
constexpr const char* kBuiltInTip = "$TIP_BARRICADES_REROUTE";

// The slot count of the levels that come before the first one listed in the player level document.
constexpr int32_t kFirstSlotCount = 2;

// A load fault: the message names the document; nothing of it is kept.
[[noreturn]] void Refuse(const char* path, const char* fault)
{
    std::string message = std::string("Game data document \"") + path + "\" " + fault;
    pravik::ThrowInvalidOperation(message.c_str());
}

// The document's text, read into T; a null result is refused unless it may
// be null.
template <typename T> T Read(int32_t number, bool mayBeNull = false)
{
    // Documents are numbered from 1 and the path array from 0, so the trap document, number 1, is
    // entry 0.
    const char* path = DataRepository::kDocumentPaths[number - 1];
    TavroEngine::Object* found = TavroEngine::Resources::Load(String::New(path));
    if (TavroEngine::Object::op_Equality(found, nullptr))
        Refuse(path, "is missing from the resources");
    auto* asset = pravik::As<TavroEngine::TextAsset>(found);
    if (asset == nullptr)
        Refuse(path, "is not a text asset");
    T result = pravik::JsonText::Deserialize<T>(asset->get_text(), String::New(path));
    // Without mayBeNull a document that reads as null stops the whole load, so the loops in Ctor
    // can walk the result without a test.
    if (result == nullptr && !mayBeNull)
        Refuse(path, "holds no records");
    return result;
}

// Text given by the document is kept; only a null or empty field is replaced, in place through the
// reference.
void DefaultTo(String*& field, const char* pattern, String* key)
{
    if (String::IsNullOrEmpty(field))
        field = String::Format(pattern, key);
}

void DefaultTo(String*& field, const char* pattern, String* key, int32_t number)
{
    if (String::IsNullOrEmpty(field))
        field = String::Format(pattern, key, String::New(std::to_string(number)));
}

// Narrows without wrapping round: 3000000000 becomes 2147483647, where a plain cast would turn
// negative.
int32_t SaturatedInt32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A discount larger than the price makes the item free instead of paying the player.
int32_t DataRepositoryNotNegative(int32_t price)
{
    return std::max(price, 0);
}

// True means there is nothing to read and the caller should return 0. The fault is logged under
// the caller's name on each such call.
bool NoRepository(const char* operation)
{
    if (DataRepository::Instance != nullptr)
        return false;
    std::string message = std::string(operation) + ": the game data is not loaded; no trap is priced";
    TavroEngine::Debug::LogError(String::New(message));
    return true;
}
} // namespace

// Any refused document throws out of here, and Instance is assigned only after the constructor
// returns. The static look-ups therefore still see the old null while this runs and must not be
// used in it.
void DataRepository::Ctor()
{
    traps = Read<Map<TrapType, TrapInfo*>*>(1);
    for (auto entry : *traps)
    {
        TrapInfo* info = pravik::NotNull(entry.value);
        String* key = EnumMemberName(entry.key);
        DefaultTo(info->name, kNamePattern, key);
        DefaultTo(info->desc, kDescPattern, key);
        // A trap kind without a tier table stops the load, while a null entry inside the table is
        // passed over below.
        if (info->tiers == nullptr)
            Refuse(kDocumentPaths[0],
                   (std::string("gives the trap kind ") + key->ToUtf8() + " no tiers").c_str());
        for (auto tier : *info->tiers)
        {
            if (tier.value == nullptr)
                continue;
            DefaultTo(tier.value->name, kTierNamePattern, key, tier.key);
            DefaultTo(tier.value->desc, kTierDescPattern, key, tier.key);
        }
    }

    spells = Read<Map<SpellType, SpellInfo*>*>(2);
    for (auto entry : *spells)
    {
        SpellInfo* info = pravik::NotNull(entry.value);
        String* key = EnumMemberName(entry.key);
        DefaultTo(info->name, kSpellNamePattern, key);
        DefaultTo(info->desc, kSpellDescPattern, key);
        DefaultTo(info->bonus, kSpellBonusPattern, key);
    }

    entities = Read<Map<EntityType, EntityInfo*>*>(3);
    for (auto entry : *entities)
    {
        EntityInfo* info = pravik::NotNull(entry.value);
        String* key = EnumMemberName(entry.key);
        // Only a missing array is filled in; an array the document gives is kept as it stands,
        // even with empty names in it.
        if (info->name == nullptr)
            info->name = pravik::Array<String*>::New(
                {String::Format(kUnitNamePatternA, key), String::Format(kUnitNamePatternB, key)});
        DefaultTo(info->desc, kDescPattern, key);
    }

    stages = Read<List<StageInfo*>*>(4);
    // Stages come as a list, so the key for their text is the record's own uniqueID.
    for (StageInfo* stage : *stages)
        DefaultTo(pravik::NotNull(stage)->name, kNamePattern, stage->uniqueID);

    trapUpgrades = Read<OrderedMap<TrapType, TrapUpgradeInfo*>*>(5);
    // Copies the map's key into the record, so a line handed out alone still tells which trap it
    // belongs to. Whatever the document gave there is overwritten.
    for (auto entry : *trapUpgrades)
        pravik::NotNull(entry.value)->ownerTrapIndex = entry.key;

    spellUpgrades = Read<OrderedMap<SpellType, SpellUpgradeInfo*>*>(6);
    // The field is named for traps, but in a spell's line it holds the spell kind.
    for (auto entry : *spellUpgrades)
        pravik::NotNull(entry.value)->ownerTrapIndex = entry.key;

    // The document may list just the levels where the slot count changes; the loop below spreads
    // it over every level from 1 to kPlayerLevelCount.
    auto* listed = Read<OrderedMap<int32_t, PlayerLevelInfo*>*>(7);
    playerLevels = pravik::New<OrderedMap<int32_t, PlayerLevelInfo*>>();
    int32_t slots = kFirstSlotCount;
    for (int32_t level = 1; level <= kPlayerLevelCount; ++level)
    {
        // Only slotCount is taken from a listed record. The experience step is whatever
        // PlayerLevelInfo sets up for the level number.
        auto* record = pravik::New<PlayerLevelInfo>(level);
        PlayerLevelInfo* given = nullptr;
        // A count carries on until the next listed level: with 3 slots at level 5 and 4 at level
        // 9, levels 1 to 4 have 2, levels 5 to 8 have 3, and the rest have 4.
        if (listed->TryGetValue(level, &given))
            slots = pravik::NotNull(given)->slotCount;
        record->slotCount = slots;
        // Added in rising order, which the experience sums further down depend on when they walk
        // the map.
        playerLevels->Add(level, record);
    }

    // The one document that may be null; GetTilesetInfo checks for that when a tile set is asked
    // for.
    tilesets = Read<Map<String*, TilesetInfo*>*>(8, true);

    modes = Read<Map<ModeType, ModeInfo*>*>(9);
    for (auto entry : *modes)
    {
        String* key = EnumMemberName(entry.key);
        DefaultTo(pravik::NotNull(entry.value)->name, kNamePattern, key);
        DefaultTo(entry.value->desc, kDescPattern, key);
    }

    bonuses = Read<Map<BonusType, BonusInfo*>*>(10);
    for (auto entry : *bonuses)
    {
        String* key = EnumMemberName(entry.key);
        DefaultTo(pravik::NotNull(entry.value)->name, kNamePattern, key);
        DefaultTo(entry.value->desc, kDescPattern, key);
    }

    tips = Read<List<String*>*>(11);
    // Added after reading, so the list holds at least one tip even when the document's list is
    // empty.
    tips->Add(String::New(kBuiltInTip));

    achievements = Read<Map<AchievementType, AchievementInfo*>*>(12);
    for (auto entry : *achievements)
    {
        String* key = EnumMemberName(entry.key);
        DefaultTo(pravik::NotNull(entry.value)->name, kAchievementNamePattern, key);
        DefaultTo(entry.value->desc, kAchievementDescPattern, key);
    }
}

// Builds the repository on the first call. A failed load is logged and gives null, and since
// nothing records the failure, the next call tries the whole load again.
DataRepository* DataRepository::get_Instance()
{
    if (Instance != nullptr)
        return Instance;
    // Only managed exceptions are turned into a log entry; any other C++ exception passes on to
    // the caller.
    try
    {
        Instance = pravik::New<DataRepository>();
    }
    catch (const pravik::ManagedException& failure)
    {
        System::Exception* exception = failure.Get();
        std::string message = "The game data could not be loaded: ";
        message += exception ? String::ToUtf8(exception->get_Message()) : std::string("unknown fault");
        TavroEngine::Debug::LogError(String::New(message));
    }
    return Instance;
}

// Lookups ---------------------------------------------------------------------

DataRepository::Map<TrapType, TrapInfo*>* DataRepository::GetTrapTable()
{
    // Requires a loaded repository, unlike GetAchievementTable, which answers null without one.
    return pravik::NotNull(Instance)->traps;
}

TrapInfo* DataRepository::GetTrapInfo(TrapType kind)
{
    return Instance ? Instance->traps->get_Item(kind) : nullptr;
}

SpellInfo* DataRepository::GetSpellInfo(SpellType kind)
{
    return Instance ? Instance->spells->get_Item(kind) : nullptr;
}

// Null means either that nothing is loaded or that the kind has no record, so callers have to test
// the result in both situations.
EntityInfo* DataRepository::GetEntityInfo(EntityType kind)
{
    EntityInfo* info = nullptr;
    if (Instance)
        Instance->entities->TryGetValue(kind, &info);
    return info;
}

StageInfo* DataRepository::GetStageInfo(System::String* uniqueID)
{
    if (Instance == nullptr)
        return nullptr;
    // Walks the list in document order, so the first stage wins if two share an ID.
    for (StageInfo* stage : *Instance->stages)
    {
        if (String::Equals(stage->uniqueID, uniqueID))
            return stage;
    }
    return nullptr;
}

// The index is the stage's place in the document, counted from 0.
StageInfo* DataRepository::GetStageInfoAt(int32_t index)
{
    return Instance ? Instance->stages->get_Item(index) : nullptr;
}

DataRepository::List<StageInfo*>* DataRepository::GetStageList()
{
    return Instance ? Instance->stages : nullptr;
}

// Looks for a line under exactly this kind. A trap with a parent takes its price value from the
// parent's line, and FindPriceValue makes that switch before calling here.
TrapUpgradeInfo* DataRepository::GetTrapUpgradeInfo(TrapType kind)
{
    TrapUpgradeInfo* line = nullptr;
    if (Instance)
        Instance->trapUpgrades->TryGetValue(kind, &line);
    return line;
}

SpellUpgradeInfo* DataRepository::GetSpellUpgradeInfo(SpellType kind)
{
    SpellUpgradeInfo* line = nullptr;
    if (Instance)
        Instance->spellUpgrades->TryGetValue(kind, &line);
    return line;
}

TilesetInfo* DataRepository::GetTilesetInfo(System::String* name)
{
    // The table itself can be null after a good load, which is why it is checked here and the
    // other tables are not.
    return Instance ? pravik::NotNull(Instance->tilesets)->get_Item(name) : nullptr;
}

// The table runs from level 1 to kPlayerLevelCount without gaps, so any level in that range has a
// record.
PlayerLevelInfo* DataRepository::GetPlayerLevelInfo(int32_t level)
{
    return Instance ? Instance->playerLevels->get_Item(level) : nullptr;
}

AchievementInfo* DataRepository::GetAchievementInfo(AchievementType kind)
{
    return Instance ? Instance->achievements->get_Item(kind) : nullptr;
}

DataRepository::Map<AchievementType, AchievementInfo*>* DataRepository::GetAchievementTable()
{
    return Instance ? Instance->achievements : nullptr;
}

ModeInfo* DataRepository::GetModeInfo(ModeType kind)
{
    ModeInfo* info = nullptr;
    if (Instance)
        Instance->modes->TryGetValue(kind, &info);
    return info;
}

BonusInfo* DataRepository::GetBonusInfo(BonusType kind)
{
    BonusInfo* info = nullptr;
    if (Instance)
        Instance->bonuses->TryGetValue(kind, &info);
    return info;
}

System::String* DataRepository::GetRandomTip()
{
    // Gives an empty string where the other look-ups give null, so the result can go straight to a
    // text field.
    if (Instance == nullptr)
        return String::Empty();
    // The draw must stay below the count, so this counts on Range leaving out its upper bound.
    return Instance->tips->get_Item(TavroEngine::Random::Range(0, Instance->tips->get_Count()));
}

DataRepository::List<System::String*>* DataRepository::GetTipList()
{
    return Instance ? Instance->tips : nullptr;
}

// Player levels ---------------------------------------------------------------

int32_t DataRepository::GetPlayerLevelForExp(int32_t experience)
{
    if (Instance == nullptr)
        return 1;
    // Each record's exp is the step from its level to the next. With steps of 100 and 150, 99
    // points are level 1, 100 are level 2 and 250 are level 3. The 64-bit sum keeps a long table
    // from overflowing.
    int64_t sum = 0;
    int32_t last = 1;
    for (auto entry : *Instance->playerLevels)
    {
        sum += entry.value->exp;
        last = entry.key;
        if (experience < sum)
            return entry.key;
    }
    // Experience beyond the whole table stays at the last level.
    return last;
}

float DataRepository::GetPlayerLevelProgress(int32_t experience)
{
    if (Instance == nullptr)
        return 0.0f;
    int64_t sum = 0;
    for (auto entry : *Instance->playerLevels)
    {
        const int32_t step = entry.value->exp;
        sum += step;
        // The share of the current step already earned. With steps of 100 and 150, 160 points give
        // (160 + 150 - 250) / 150 = 0.4. For experience of 0 or more, a step of 0 never gets here,
        // because the sum has not grown past the level before.
        if (experience < sum)
            return float(int64_t(experience) + step - sum) / float(step);
    }
    // Beyond the last step the progress counts as full.
    return 1.0f;
}

// Sums the steps of all levels below the one given: with steps of 100 and 150, level 3 starts at
// 250, the same point at which GetPlayerLevelForExp first answers 3. A level past the table gives
// the sum of the whole table.
int32_t DataRepository::GetTotalExpForLevel(int32_t level)
{
    if (Instance == nullptr || level <= 1)
        return 0;
    int64_t sum = 0;
    for (auto entry : *Instance->playerLevels)
    {
        if (entry.key >= level)
            break;
        sum += entry.value->exp;
    }
    return SaturatedInt32(sum);
}

// Prices ------------------------------------------------------------------------

bool DataRepository::FindPriceValue(TrapType kind, float& value)
{
    return FindPriceValue(kind, GetTrapInfo(kind), value);
}

bool DataRepository::FindPriceValue(TrapType kind, TrapInfo* info, float& value)
{
    // On false the callers do not use value, so they can pass the result on together with whether
    // it was found.
    if (info == nullptr)
        return false;
    // A trap with a parent shares its parent's upgrade line. ReadKindPriceInputs picks the line by
    // the same rule, and the two must change together, or a remembered price would watch the wrong
    // line.
    TrapType owner = info->parentTrap == TrapType::None ? kind : info->parentTrap;
    TrapUpgradeInfo* line = GetTrapUpgradeInfo(owner);
    if (line == nullptr || line->values == nullptr)
        return false;
    // Asked for every price shown: the key is made once (statics are traced).
    static String* key = String::New(kPriceValueName);
    return line->values->TryGetValue(key, &value);
}

namespace
{
// A price value below 1 is a share off per upgrade level, one of 1 or more
// a sum off; the level is read only for the use that applies.
float PriceFactorOf(TrapType kind, bool found, float value)
{
    // No value, or one that is a sum off, leaves the price whole, and the player's upgrades are
    // not touched at all.
    if (!found || value >= 1.0f)
        return 1.0f;
    const int32_t level = pravik::NotNull(UserDataManager::get_Upgrades())->GetUpgradeLevel(kind);
    // Level 1 is the starting point and takes nothing off. A value of 0.25 at level 3 gives 1 - 2
    // * 0.25 = 0.5. There is no lower limit here; the price functions cut a negative result off at
    // 0.
    return 1.0f - float(level - 1) * value;
}

int32_t DiscountOf(TrapType kind, bool found, float value)
{
    if (!found || value < 1.0f)
        return 0;
    const int32_t level = pravik::NotNull(UserDataManager::get_Upgrades())->GetUpgradeLevel(kind);
    // Adding a half before the cast rounds to the nearest whole: 12.5 at level 2 takes 13 off.
    return int32_t(float(level - 1) * value + 0.5f);
}
} // namespace

// For one kind at most one of this factor and GetUpgradeDiscount has an effect, since the same
// value is read either as a share or as a sum.
float DataRepository::GetUpgradePriceFactor(TrapType kind)
{
    float value = 0.0f;
    const bool found = FindPriceValue(kind, value);
    return PriceFactorOf(kind, found, value);
}

int32_t DataRepository::GetUpgradeDiscount(TrapType kind)
{
    float value = 0.0f;
    const bool found = FindPriceValue(kind, value);
    return DiscountOf(kind, found, value);
}

int32_t DataRepository::GetCrowdSurcharge(TrapType kind, int32_t basePrice, int32_t countOffset)
{
    // Without a board nothing is placed, so there is nothing to add.
    if (FieldManager::Instance == nullptr)
        return 0;
    // The offset lets a caller ask about another count than the present one; GetTrapPriceBefore
    // passes -1 to leave one trap out.
    const int32_t count = countOffset + FieldManager::Instance->GetPlacedCount(kind);
    if (count < 5)
        return 0;
    // Percent added to the price: 10 at 5 traps, 20 at 6, and 50 from 9 on. Being 64 bits wide, it
    // also keeps the product below from overflowing.
    const int64_t share = std::min(10 * count - 40, 50);
    // With a base price of 200 and 6 traps placed, 20 percent adds 40.
    return TavroEngine::Mathf::RoundToInt(float(share * basePrice) * 0.01f);
}

int32_t DataRepository::BuildPrice(TrapType kind, TrapInfo* info, int32_t countOffset)
{
    // A missing record or game flow gives 0, the same answer as for something free, so a caller
    // cannot tell the two apart by the price.
    if (info == nullptr || GameFlowManager::Instance == nullptr)
        return 0;
    // One look-up of the price value serves the factor and the discount.
    float value = 0.0f;
    const bool found = FindPriceValue(kind, info, value);
    // The cast drops the fraction: 101 at a factor of 0.5 becomes 50.
    const int32_t reduced = int32_t(float(info->price) * PriceFactorOf(kind, found, value));
    // Barricades never pay the crowd surcharge, and they cost nothing while the player has a free
    // one left.
    if (kind == TrapType::Barricade)
    {
        if (GameFlowManager::Instance->get_FreeBarricadeCount() >= 1)
            return 0;
        return DataRepositoryNotNegative(reduced - DiscountOf(kind, found, value));
    }
    // The surcharge is taken from the record's full price, not the reduced one. With a price of
    // 200, 6 traps placed and 20 off per level at level 3, this is 200 + 40 - 40 = 200.
    const int64_t price =
        int64_t(reduced) + GetCrowdSurcharge(kind, info->price, countOffset) - DiscountOf(kind, found, value);
    return DataRepositoryNotNegative(SaturatedInt32(price));
}

namespace
{
// Everything a build price reads, down to the collections' change counts:
// while all of it holds, the price last worked out from it holds too. A
// collection replaced or changed in place, a record's field edited, a
// level, a mode or a count of traps changed each end it. What every kind's
// price reads (the world) is kept apart from what only one kind's reads.
struct KindPriceInputs
{
    TrapInfo* info;
    int32_t basePrice;
    TrapType parent;
    TrapUpgradeInfo* line;
    // The address of the line's value map, used for comparison and a null test only and never read
    // through.
    void* values;
    int32_t valuesVersion;
};

struct WorldPriceInputs
{
    DataRepository* repository;
    void* lines;
    int32_t linesVersion;
    GameFlowManager* flow;
    // One number for all kinds, so a change in free barricades makes every remembered price count
    // as out of date, not just that of barricades.
    int32_t freeBarricades;
    FieldManager* board;
    void* placed;
    int32_t placedVersion;
    UserDataManager* users;
    UserUpgrades* upgrades;
    void* levels;
    int32_t levelsVersion;
    UserUnlocks* unlocks;
    void* modes;
    int32_t modesVersion;
    String* overrideKey;
    int32_t overrideLevel;
};

// A null map is noted as null with version 0, so a map that appears later is seen as a change.
template <typename Map> void ReadMap(Map* map, void*& at, int32_t& version)
{
    at = map;
    version = map != nullptr ? map->m_Version : 0;
}

template <typename Map> [[gnu::always_inline]] inline bool SameMap(Map* map, void* at, int32_t version)
{
    // The version is compared only when the address matches; two nulls are the same, whatever the
    // version says.
    return map == at && (map == nullptr || map->m_Version == version);
}

// Needs a record and a loaded repository; RememberedPrice and its callers test both before coming
// here.
KindPriceInputs ReadKindPriceInputs(TrapType kind, TrapInfo* info)
{
    KindPriceInputs in{};
    in.info = info;
    in.basePrice = info->price;
    in.parent = info->parentTrap;
    if (auto* lines = DataRepository::Instance->trapUpgrades)
    {
        lines->TryGetValue(in.parent == TrapType::None ? kind : in.parent, &in.line);
        if (in.line != nullptr)
            ReadMap(in.line->values.get(), in.values, in.valuesVersion);
    }
    return in;
}

// The kind's part of its inputs still as read. The line found in the map of
// upgrade lines is the same while that map is (the world's part).
[[gnu::always_inline]] inline bool KindStillHolds(const KindPriceInputs& in, TrapInfo* info)
{
    // A kind that had no line needs no test of its own: a line added later changes the version of
    // the map of lines, which the world's part watches.
    return in.info == info && in.basePrice == info->price && in.parent == info->parentTrap &&
           (in.line == nullptr || SameMap(in.line->values.get(), in.values, in.valuesVersion));
}

WorldPriceInputs ReadWorldPriceInputs()
{
    // Cleared first, so everything behind a missing manager is noted as null or 0.
    WorldPriceInputs in{};
    in.repository = DataRepository::Instance;
    ReadMap(in.repository->trapUpgrades, in.lines, in.linesVersion);
    in.flow = GameFlowManager::Instance;
    in.freeBarricades = in.flow != nullptr ? in.flow->get_FreeBarricadeCount() : 0;
    in.board = FieldManager::Instance;
    if (in.board != nullptr)
        ReadMap(in.board->placedCount, in.placed, in.placedVersion);
    in.users = UserDataManager::Instance;
    if (in.users != nullptr)
    {
        in.upgrades = in.users->upgrades;
        if (in.upgrades != nullptr)
            ReadMap(in.upgrades->TrapLevels, in.levels, in.levelsVersion);
        in.unlocks = in.users->unlocks;
        if (in.unlocks != nullptr)
            ReadMap(in.unlocks->ActiveModes, in.modes, in.modesVersion);
    }
    in.overrideKey = UserDataManager::OverrideKey;
    in.overrideLevel = UserDataManager::OverrideUpgradeLevel;
    return in;
}

// ReadWorldPriceInputs() == in, read only as far as the first difference.
[[gnu::always_inline]] inline bool WorldStillHolds(const WorldPriceInputs& in)
{
    // Must test all that ReadWorldPriceInputs notes. An input added there but not here could
    // change without any remembered price being dropped.
    DataRepository* repository = DataRepository::Instance;
    if (in.repository != repository || !SameMap(repository->trapUpgrades, in.lines, in.linesVersion))
        return false;
    GameFlowManager* flow = GameFlowManager::Instance;
    if (in.flow != flow || (flow != nullptr && flow->get_FreeBarricadeCount() != in.freeBarricades))
        return false;
    FieldManager* board = FieldManager::Instance;
    if (in.board != board || (board != nullptr && !SameMap(board->placedCount, in.placed, in.placedVersion)))
        return false;
    UserDataManager* users = UserDataManager::Instance;
    if (in.users != users)
        return false;
    // With no user data on either side there are no upgrades or unlocks to compare.
    if (users != nullptr)
    {
        UserUpgrades* upgrades = users->upgrades;
        UserUnlocks* unlocks = users->unlocks;
        if (in.upgrades != upgrades || in.unlocks != unlocks ||
            (upgrades != nullptr && !SameMap(upgrades->TrapLevels, in.levels, in.levelsVersion)) ||
            (unlocks != nullptr && !SameMap(unlocks->ActiveModes, in.modes, in.modesVersion)))
            return false;
    }
    // The key is compared by address, not by text; a new string with equal text only costs a fresh
    // calculation.
    return in.overrideKey == UserDataManager::OverrideKey &&
           in.overrideLevel == UserDataManager::OverrideUpgradeLevel;
}

// The world as last read, and a count that moves on whenever it was found
// changed: a price worked out under one count holds while the count stays.
// Within a run of price reads the world is checked once, until a price is
// worked out again (working one out may change what it reads).
struct PriceWorld
{
    WorldPriceInputs inputs;
    uint64_t stamp;
    // How many PriceReadRun objects are alive. Runs may nest, and only the outermost one resets
    // the check.
    int32_t runDepth;
    // Set only inside a run, so outside one each call to CurrentWorldStamp compares the world
    // again.
    bool checkedInRun;
};
// Starts with empty inputs, which no loaded repository matches, so the first check reads the world
// and moves the stamp to 2.
PriceWorld s_PriceWorld{{}, 1, 0, false};

[[gnu::always_inline]] inline uint64_t CurrentWorldStamp()
{
    PriceWorld& world = s_PriceWorld;
    // A change to the world during a run goes unseen until the run ends or a price is worked out
    // again. Code inside a run must therefore not change levels, modes or trap counts and expect
    // new prices.
    if (world.runDepth > 0 && world.checkedInRun)
        return world.stamp;
    if (!WorldStillHolds(world.inputs))
    {
        world.inputs = ReadWorldPriceInputs();
        ++world.stamp;
    }
    // Left false outside a run, so a later run cannot inherit the check.
    world.checkedInRun = world.runDepth > 0;
    return world.stamp;
}

// The last price worked out for each kind, with what it read (statics are
// traced, so a remembered object is never another one at its address).
struct PriceMemo
{
    bool valid;
    int32_t price;
    // The world's stamp when this price was kept; a stamp that has moved on since makes the price
    // unusable.
    uint64_t worldStamp;
    KindPriceInputs inputs;
};
// One slot for each trap kind, at the counted traps as they are. Prices before the last trap and
// tier prices are not kept here.
PriceMemo s_PriceMemos[kTrapTypeCount];
// Moves on whenever any remembered price is worked out again.
uint64_t s_PriceMemoChanges = 0;
} // namespace

DataRepository::PriceReadRun::PriceReadRun()
{
    // Only the outermost run clears the flag, so a nested run goes on using the check its outer
    // run has made.
    if (s_PriceWorld.runDepth++ == 0)
        s_PriceWorld.checkedInRun = false;
}

DataRepository::PriceReadRun::~PriceReadRun()
{
    if (--s_PriceWorld.runDepth == 0)
        s_PriceWorld.checkedInRun = false;
}

int32_t DataRepository::RememberedPrice(TrapType kind, TrapInfo* info)
{
    const int32_t index = int32_t(kind);
    // A kind outside the memo array, or one without a record, is priced directly and never
    // remembered.
    if (info == nullptr || index < 0 || index >= kTrapTypeCount)
        return BuildPrice(kind, info, 0);
    PriceMemo& memo = s_PriceMemos[index];
    if (memo.valid && KindStillHolds(memo.inputs, info) && memo.worldStamp == CurrentWorldStamp())
        return memo.price;
    // Kept only once it is worked out: a read that throws leaves nothing.
    memo.valid = false;
    // Moved before the work starts, so a list of prices noted by RememberedPricesAre stops being
    // trusted even if the calculation throws.
    ++s_PriceMemoChanges;
    // If BuildPrice throws part way, the rest of the run checks the world again instead of relying
    // on a check made before it.
    s_PriceWorld.checkedInRun = false;
    memo.price = BuildPrice(kind, info, 0);
    // Read after the price: working it out may add a missing level entry.
    s_PriceWorld.checkedInRun = false;
    memo.worldStamp = CurrentWorldStamp();
    memo.inputs = ReadKindPriceInputs(kind, info);
    // Set last, when price, stamp and inputs all belong together.
    memo.valid = true;
    return memo.price;
}

int32_t DataRepository::GetTrapPrice(TrapType kind)
{
    if (NoRepository("GetTrapPrice"))
        return 0;
    return RememberedPrice(kind, GetTrapInfo(kind));
}

// Spares the record look-up for callers that hold it already. The slot goes by kind but notes the
// record priced, so a different record for the same kind is worked out anew and takes the slot
// over.
int32_t DataRepository::GetTrapPriceFor(TrapType kind, TrapInfo* info)
{
    // Within a run whose world is checked already, a remembered price whose
    // kind still holds is RememberedPrice's answer without its calls.
    const int32_t index = int32_t(kind);
    if (Instance != nullptr && info != nullptr && index >= 0 && index < kTrapTypeCount &&
        s_PriceWorld.runDepth > 0 && s_PriceWorld.checkedInRun)
        if (const PriceMemo& memo = s_PriceMemos[index];
            memo.valid && memo.worldStamp == s_PriceWorld.stamp && KindStillHolds(memo.inputs, info))
            return memo.price;
    // Apart, so that the remembered answer above takes no frame of its own.
    return WorkedOutTrapPriceFor(kind, info);
}

// Tells whether each price in the list is still the remembered one, without working any out; false
// means only that the prices have to be asked for again. The three arrays run side by side for
// count entries. One seen object must always go with the same arrays and the same contents,
// because the quick answer does not look at them.
bool DataRepository::RememberedPricesAre(const int32_t* kinds, TrapInfo* const* infos, const int32_t* prices,
                                         int32_t count, RememberedPricesSeen* seen)
{
    if (Instance == nullptr)
        return false;
    // The world checked once for all of them; a changed world leaves every
    // remembered price behind its count.
    const uint64_t stamp = CurrentWorldStamp();
    // The quick answer needs all four counts unmoved. If one has moved, the full check below
    // decides, so a change that touches none of these kinds can still end in true.
    if (seen != nullptr && seen->held && seen->world == stamp &&
        seen->records == TrapRecordWrites::s_Writes && seen->memos == s_PriceMemoChanges &&
        seen->lineWrites == UpgradeLineWrites::s_Writes)
    {
        // Each line holds the map it held; nothing else a price reads
        // escapes the counts but the maps' entries.
        for (int32_t i = 0; i < seen->mapCount; ++i)
            if (seen->maps[i].map->m_Version != seen->maps[i].version)
                return false;
        return true;
    }
    // Cleared before the full check, so that leaving early with false keeps no outdated note.
    if (seen != nullptr)
        seen->held = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = kinds[i];
        TrapInfo* info = infos[i];
        if (info == nullptr || index < 0 || index >= kTrapTypeCount)
            return false;
        const PriceMemo& memo = s_PriceMemos[index];
        // The caller's own price is compared too: a memo can be up to date at 100 while the caller
        // still shows 120.
        if (!memo.valid || memo.worldStamp != stamp || memo.price != prices[i] ||
            !KindStillHolds(memo.inputs, info))
            return false;
    }
    if (seen != nullptr)
    {
        seen->mapCount = 0;
        // The loop above has already accepted each kind in the list, so indexing the memos needs
        // no second range check.
        for (int32_t i = 0; i < count; ++i)
            if (const KindPriceInputs& in = s_PriceMemos[kinds[i]].inputs;
                in.line != nullptr && in.values != nullptr)
            {
                // The kinds of one group share their group's line: its map
                // is checked once (every kind's memo held it at its count).
                bool listed = false;
                for (int32_t j = 0; j < seen->mapCount && !listed; ++j)
                    listed =
                        seen->maps[j].map == in.line->values && seen->maps[j].version == in.valuesVersion;
                if (listed)
                    continue;
                // With more separate maps than there is room for, the answer is still true but
                // held stays false, so the next call makes the full check again.
                if (seen->mapCount == RememberedPricesSeen::kMostLines)
                    return true;
                seen->maps[seen->mapCount] = {in.line->values, in.valuesVersion};
                ++seen->mapCount;
            }
        seen->lineWrites = UpgradeLineWrites::s_Writes;
        seen->world = stamp;
        seen->records = TrapRecordWrites::s_Writes;
        seen->memos = s_PriceMemoChanges;
        // Set only when the maps and all four counts are noted, as the quick answer relies on
        // every one of them.
        seen->held = true;
    }
    return true;
}

// Despite its name this can still return a remembered price, for instance outside a run, where
// GetTrapPriceFor skips its own short cut.
int32_t DataRepository::WorkedOutTrapPriceFor(TrapType kind, TrapInfo* info)
{
    if (NoRepository("GetTrapPrice"))
        return 0;
    return RememberedPrice(kind, info);
}

// The price with one trap fewer of this kind on the board: with 6 placed the surcharge is that of
// 5, 10 percent. It bypasses the memo, which holds prices for the full count.
int32_t DataRepository::GetTrapPriceBefore(TrapType kind)
{
    if (NoRepository("GetTrapPriceBefore"))
        return 0;
    return BuildPrice(kind, GetTrapInfo(kind), -1);
}

int32_t DataRepository::GetTrapTierPrice(TrapType kind, int32_t tier)
{
    if (tier < 0 || NoRepository("GetTrapTierPrice"))
        return 0;
    TrapInfo* info = GetTrapInfo(kind);
    if (info == nullptr)
        return 0;
    // A tier the kind does not have costs nothing (it is not offered).
    TrapTierInfo* entry = nullptr;
    if (info->tiers == nullptr || !info->tiers->TryGetValue(tier, &entry) || entry == nullptr)
        return 0;
    // Only a share off applies to tiers; a value of 1 or more, which is a sum off, leaves the tier
    // price as it is.
    const int32_t price = int32_t(float(entry->price) * GetUpgradePriceFactor(kind));
    // Tiers 0 to 2 end here and need no board; from tier 3 on a FieldManager must exist.
    if (tier < 3)
        return DataRepositoryNotNegative(price);
    // Each one counted adds a flat 100: a price of 500 with a count of 2 becomes 700.
    const int64_t crowded =
        int64_t(price) + 100 * int64_t(pravik::NotNull(FieldManager::Instance)->GetHighTierCount(kind));
    return DataRepositoryNotNegative(SaturatedInt32(crowded));
}

namespace
{
// Every table is flagged private here, so the static getters are the way to the records; only
// Instance is public.
pravik::FieldInfo kRepositoryFields[] = {
    PRAVIK_STATIC_FIELD(DataRepository, Instance, pravik::kFieldPublic),
    PRAVIK_FIELD(DataRepository, traps, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, spells, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, entities, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, stages, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, trapUpgrades, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, spellUpgrades, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, playerLevels, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, tilesets, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, modes, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, bonuses, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, achievements, pravik::kFieldPrivate),
    PRAVIK_FIELD(DataRepository, tips, pravik::kFieldPrivate),
};
// Getters that hand out a whole table or list, and the helpers for remembered prices such as
// GetTrapPriceFor, have no entry here.
pravik::MethodInfo kRepositoryMethods[] = {
    PRAVIK_CTOR(DataRepository, kPublicMethod),
    PRAVIK_METHOD(DataRepository, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(DataRepository, GetTrapInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetSpellInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetEntityInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetStageInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetStageInfoAt, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTrapUpgradeInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetSpellUpgradeInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTilesetInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetPlayerLevelInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetAchievementInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetModeInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetBonusInfo, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetRandomTip, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetPlayerLevelForExp, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetPlayerLevelProgress, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTotalExpForLevel, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTrapPrice, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTrapPriceBefore, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetTrapTierPrice, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetUpgradePriceFactor, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetUpgradeDiscount, kStaticMethod),
    PRAVIK_METHOD(DataRepository, GetCrowdSurcharge, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DataRepository, {.image = kGameImage,
                                     .name = "DataRepository",
                                     .fields = kRepositoryFields,
                                     .methods = kRepositoryMethods});

} // namespace game
