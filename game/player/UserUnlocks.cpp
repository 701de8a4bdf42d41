/*
 * Keeps what the player takes into a stage, with two loadout lists of which one is in use. InUse
 * picks the list from the mode switches at each call, so the same method can act on the other list
 * once a switch has changed. The slot count follows from the same switches and then from the
 * progression gate, and Fill pads a list up to it. ActiveModes is a working map: LoadStageModes
 * and SaveStageModes copy it from and to the map kept per stage, so a change reaches a stage's
 * stored switches only by saving.
 */
#include "game/player/UserUnlocks.h"

#include <algorithm>

#include "game/board/LayoutEntry.h"
#include "game/data/DataRepository.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"

namespace game
{

namespace
{
constexpr int32_t kDefaultSlotCount = 5;

// Copies entry by entry, so the two maps can then change independently. A null source gives an
// empty map, in which IsModeActive reads each mode as off.
UserUnlocks::ModeMap* CopyOf(UserUnlocks::ModeMap* modes)
{
    auto* copy = pravik::New<UserUnlocks::ModeMap>();
    if (modes != nullptr)
    {
        for (auto entry : *modes)
            copy->Add(entry.key, entry.value);
    }
    return copy;
}
} // namespace

void UserUnlocks::Ctor()
{
    SlotCount = kDefaultSlotCount;
    loadout = pravik::New<Loadout>();
    limitedLoadout = pravik::New<Loadout>();
    // Filled with its keys from the start, while StageModes starts empty: a stage without an entry
    // there gets a new all-off map in LoadStageModes.
    ActiveModes = NewModeMap();
    StageModes = pravik::New<System::Collections::Generic::Dictionary<System::String*, ModeMap*>>();
    SelectedSpell = int32_t(SpellType::None);
    RetryLayout = nullptr;
}

// The modes are stored as false rather than left out, because the level halving in UserUpgrades
// takes a map without its mode for an error. Ironman bounds the loop and is skipped inside it,
// which leaves the keys 0 to 11.
UserUnlocks::ModeMap* UserUnlocks::NewModeMap()
{
    auto* modes = pravik::New<ModeMap>();
    for (int32_t mode = 0; mode <= int32_t(ModeType::Ironman); ++mode)
    {
        if (ModeType(mode) != ModeType::Ironman)
            modes->Add(mode, false);
    }
    return modes;
}

int32_t UserUnlocks::GetSlotCount()
{
    // The limited mode is tested first, so it gives 3 slots whether or not progression gates the
    // game.
    if (IsModeActive(ModeType::LimitedLoadout))
        return kLimitedSlotCount;
    GameGlobals::EnsureConstructed();
    return GameGlobals::progressionLocks ? SlotCount : kUngatedSlotCount;
}

// Returns a reference to the member pointer itself, which is what lets SetLoadout replace the
// right list by assigning to the result.
UserUnlocks::Loadout*& UserUnlocks::InUse()
{
    return IsModeActive(ModeType::LimitedLoadout) ? limitedLoadout : loadout;
}

UserUnlocks::Loadout* UserUnlocks::GetLoadout()
{
    return InUse();
}

// Only ever adds: a list longer than the slot count keeps its extra entries. With 5 slots, a list
// of 2 traps gets 3 empty entries; a SlotCount of 1000 under progression stops at 64.
void UserUnlocks::Fill(Loadout* list)
{
    if (list == nullptr)
        return;
    const int32_t slots = std::min(GetSlotCount(), kMostSlots);
    while (list->get_Count() < slots)
        list->Add(TrapType::None);
}

// The caller's list object is stored and padded in place, not copied, so the caller sees the added
// entries too.
void UserUnlocks::SetLoadout(Loadout* list)
{
    InUse() = list;
    Fill(list);
}

void UserUnlocks::set_Loadout(Loadout* list)
{
    loadout = list;
    Fill(list);
}

void UserUnlocks::set_LimitedLoadout(Loadout* list)
{
    limitedLoadout = list;
    Fill(list);
}

void UserUnlocks::AddToLoadout(TrapType kind)
{
    Loadout* list = pravik::NotNull(InUse());
    // Empty-slot entries count as well. A list padded to 5 of 5 slots is full here, and adding
    // does nothing until a removal or ClearLoadout has shortened it.
    if (list->get_Count() < GetSlotCount())
        list->Add(kind);
}

bool UserUnlocks::RemoveFromLoadout(TrapType kind)
{
    // The list gets one shorter and is not padded again here, which leaves room for AddToLoadout.
    return pravik::NotNull(InUse())->Remove(kind);
}

void UserUnlocks::ClearLoadout()
{
    pravik::NotNull(InUse())->Clear();
}

// A null map, a missing key and a stored false all answer false.
bool UserUnlocks::IsModeActive(ModeType mode)
{
    bool on = false;
    return ActiveModes != nullptr && ActiveModes->TryGetValue(int32_t(mode), &on) && on;
}

void UserUnlocks::LoadStageModes(System::String* stageKey)
{
    ModeMap* stored = nullptr;
    // The key is tested before the lookup because a dictionary does not accept a null key. The
    // stored map is copied, so switching modes afterwards leaves the stage's saved choice alone.
    if (stageKey != nullptr && StageModes != nullptr && StageModes->TryGetValue(stageKey, &stored) &&
        stored != nullptr)
        ActiveModes = CopyOf(stored);
    else
        ActiveModes = NewModeMap();
}

void UserUnlocks::SaveStageModes()
{
    StageInfo* stage = UserDataManager::get_CurrentStage();
    if (stage == nullptr || stage->uniqueID == nullptr)
        return;
    if (StageModes == nullptr)
        StageModes = pravik::New<System::Collections::Generic::Dictionary<System::String*, ModeMap*>>();
    // Replaces what the stage had before. Storing ActiveModes itself would let later switches
    // alter this stage's entry.
    StageModes->set_Item(stage->uniqueID, CopyOf(ActiveModes));
}

float UserUnlocks::GetExpMultiplier()
{
    float product = 1.0f;
    if (ActiveModes == nullptr)
        return product;
    for (auto entry : *ActiveModes)
    {
        // Multipliers compound instead of adding up: active modes of 1.5 and 1.2 give 1.8, not
        // 1.7. Modes that are off are never looked up, so they need no record.
        if (entry.value)
            product *= pravik::NotNull(DataRepository::GetModeInfo(ModeType(entry.key)))->expMultiplier;
    }
    return product;
}

namespace
{
// The loadouts are read and written through their setters, which fill
// them; the mode switches are not part of the saved text.
pravik::FieldInfo kUnlocksFields[] = {
    PRAVIK_FIELD(UserUnlocks, SlotCount, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUnlocks, loadout, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserUnlocks, limitedLoadout, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserUnlocks, ActiveModes, pravik::kFieldPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(UserUnlocks, StageModes, pravik::kFieldPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(UserUnlocks, SelectedSpell, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUnlocks, RetryLayout, pravik::kFieldPublic),
};
pravik::MethodInfo kUnlocksMethods[] = {
    PRAVIK_CTOR(UserUnlocks, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, GetSlotCount, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, GetLoadout, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, SetLoadout, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, AddToLoadout, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, RemoveFromLoadout, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, ClearLoadout, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, get_Loadout, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, set_Loadout, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, get_LimitedLoadout, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, set_LimitedLoadout, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, LoadStageModes, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, SaveStageModes, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, GetExpMultiplier, kPublicMethod),
    PRAVIK_METHOD(UserUnlocks, get_SlotCount, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, set_SlotCount, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, get_SelectedSpell, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, set_SelectedSpell, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, get_RetryLayout, kAccessorMethod),
    PRAVIK_METHOD(UserUnlocks, set_RetryLayout, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UserUnlocks, {.image = kGameImage,
                                  .name = "UserUnlocks",
                                  .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                  .fields = kUnlocksFields,
                                  .methods = kUnlocksMethods});

} // namespace game
