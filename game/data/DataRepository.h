#pragma once
// DataRepository: the single owner of the game's static data. The first
// get_Instance loads the twelve documents from the resources into their
// records and keeps them for the rest of the process; the static lookups
// read the instance without creating it. It also holds the price rules of
// building and upgrading traps.
//
// A document that is missing, is not a text asset, is not JSON of its
// records or reads as null is reported through the log with its name (and
// the JSON path of the fault); get_Instance then answers null and keeps no
// half-loaded tables, so the next call tries the whole load again.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/GameRecords.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/data/StageInfo.h"
#include "game/data/TilesetInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace game
{

class DataRepository final : public pravik::Object
{
    PRAVIK_OBJECT(DataRepository, pravik::Object)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;
    template <typename K, typename V> using OrderedMap = System::Collections::Generic::SortedDictionary<K, V>;
    template <typename T> using List = System::Collections::Generic::List<T>;

    // The twelve documents' resource paths, in load order.
    static constexpr const char* kDocumentPaths[] = {
        "data/traps",        "data/spells",        "data/entities",     "data/stages",
        "data/trapupgrades", "data/spellupgrades", "data/playerlevels", "data/tilesets",
        "data/modes",        "data/bonuses",       "data/tips",         "data/achievements",
    };
    static constexpr int32_t kPlayerLevelCount = 1000;
    // The value of a trap upgrade line that the build price reads.
    static constexpr const char* kPriceValueName = "price";

    // Loads on first use; null (with the fault logged) while it cannot.
    static DataRepository* get_Instance();

    static Map<TrapType, TrapInfo*>* GetTrapTable();
    static TrapInfo* GetTrapInfo(TrapType kind);
    static SpellInfo* GetSpellInfo(SpellType kind);
    static EntityInfo* GetEntityInfo(EntityType kind);
    static StageInfo* GetStageInfo(System::String* uniqueID);
    static StageInfo* GetStageInfoAt(int32_t index);
    static List<StageInfo*>* GetStageList();
    static TrapUpgradeInfo* GetTrapUpgradeInfo(TrapType kind);
    static SpellUpgradeInfo* GetSpellUpgradeInfo(SpellType kind);
    static TilesetInfo* GetTilesetInfo(System::String* name);
    static PlayerLevelInfo* GetPlayerLevelInfo(int32_t level);
    static AchievementInfo* GetAchievementInfo(AchievementType kind);
    static Map<AchievementType, AchievementInfo*>* GetAchievementTable();
    static ModeInfo* GetModeInfo(ModeType kind);
    static BonusInfo* GetBonusInfo(BonusType kind);
    static System::String* GetRandomTip();
    static List<System::String*>* GetTipList();

    // Experience totals and levels, walked in ascending level order; the
    // running sum is 64-bit, so the whole table never overflows.
    static int32_t GetPlayerLevelForExp(int32_t experience);
    static float GetPlayerLevelProgress(int32_t experience);
    // Saturates at the int32 maximum.
    static int32_t GetTotalExpForLevel(int32_t level);

    // Gold prices; never below 0. Without a repository or a running stage a
    // trap is priced 0 (an error is logged without a repository).
    static int32_t GetTrapPrice(TrapType kind);
    // GetTrapPrice with the kind's record already found (GetTrapInfo).
    static int32_t GetTrapPriceFor(TrapType kind, TrapInfo* info);
    // Whether GetTrapPriceFor(kinds[i], infos[i]) would answer prices[i]
    // for each of the count kinds, told from the prices remembered as last
    // worked out: false as soon as one is not remembered or anything it read
    // has changed (the caller then reads the prices).
    // A caller that asks again over the same kinds, records and prices may
    // pass what the last answer saw: while the world, the trap records and
    // the remembered prices are as it saw them, only the upgrade lines'
    // values maps' change counts are looked at again.
    struct RememberedPricesSeen
    {
        static constexpr int32_t kMostLines = 32;
        bool held;
        uint64_t world, records, memos, lineWrites;
        // The values maps the kinds' upgrade lines held (those that held
        // one), each with its change count.
        int32_t mapCount;
        struct SeenMap
        {
            System::Collections::Generic::Dictionary<System::String*, float>* map;
            int32_t version;
        } maps[kMostLines];
    };
    static bool RememberedPricesAre(const int32_t* kinds, TrapInfo* const* infos, const int32_t* prices,
                                    int32_t count, RememberedPricesSeen* seen = nullptr);
    // While one is alive, the prices read share one check of what every
    // kind's price depends on (the repository, the flow, the board, the
    // player's upgrades and modes): for a run of reads between which none of
    // that changes, as a menu's cards are priced one after another.
    class PriceReadRun
    {
    public:
        PriceReadRun();
        ~PriceReadRun();
        PriceReadRun(const PriceReadRun&) = delete;
        PriceReadRun& operator=(const PriceReadRun&) = delete;
    };
    static int32_t GetTrapPriceBefore(TrapType kind);
    static int32_t GetTrapTierPrice(TrapType kind, int32_t tier);
    static float GetUpgradePriceFactor(TrapType kind);
    static int32_t GetUpgradeDiscount(TrapType kind);
    static int32_t GetCrowdSurcharge(TrapType kind, int32_t basePrice, int32_t countOffset);

    void Ctor();

    Map<TrapType, TrapInfo*>* traps;
    Map<SpellType, SpellInfo*>* spells;
    Map<EntityType, EntityInfo*>* entities;
    List<StageInfo*>* stages;
    OrderedMap<TrapType, TrapUpgradeInfo*>* trapUpgrades;
    OrderedMap<SpellType, SpellUpgradeInfo*>* spellUpgrades;
    OrderedMap<int32_t, PlayerLevelInfo*>* playerLevels;
    Map<System::String*, TilesetInfo*>* tilesets;
    Map<ModeType, ModeInfo*>* modes;
    Map<BonusType, BonusInfo*>* bonuses;
    Map<AchievementType, AchievementInfo*>* achievements;
    List<System::String*>* tips;

    static DataRepository* Instance;

private:
    static int32_t BuildPrice(TrapType kind, TrapInfo* info, int32_t countOffset);
    // BuildPrice without an offset, remembered per kind until anything it
    // reads changes (the build menu asks for every card on every opening).
    static int32_t RememberedPrice(TrapType kind, TrapInfo* info);
    // GetTrapPriceFor past its remembered answer.
    [[gnu::noinline]] static int32_t WorkedOutTrapPriceFor(TrapType kind, TrapInfo* info);
    // The price value of the kind's upgrade line (its group's when it has
    // one); false when none applies.
    static bool FindPriceValue(TrapType kind, float& value);
    static bool FindPriceValue(TrapType kind, TrapInfo* info, float& value);
};

} // namespace game
