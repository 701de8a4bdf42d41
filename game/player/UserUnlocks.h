#pragma once
// UserUnlocks: what the player takes into the next stage: the loadout of
// trap kinds and its slot count, the challenge modes switched on (and the
// switches last used on each stage), the chosen spell, and the layout to
// rebuild when a stage is retried.
//
// Mode 7 limits the loadout to 3 slots and swaps in the limited list; trap
// kind 24 is an empty slot, spell 8 no spell, mode 12 is never stored.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class LayoutEntry;

class UserUnlocks final : public pravik::Object
{
    PRAVIK_OBJECT(UserUnlocks, pravik::Object)
public:
    using Loadout = System::Collections::Generic::List<TrapType>;
    using ModeMap = System::Collections::Generic::Dictionary<int32_t, bool>;

    static constexpr int32_t kLimitedSlotCount = 3;
    static constexpr int32_t kUngatedSlotCount = 9;
    // No list is filled past this many slots, whatever a damaged save says.
    static constexpr int32_t kMostSlots = 64;

    // 5 slots, both lists empty, every mode but 12 off, no spell, no layout.
    void Ctor();

    // 3 with mode 7; else the level's slot count while progression gates
    // the game, else 9.
    int32_t GetSlotCount();
    // The list in use: the limited one with mode 7.
    Loadout* GetLoadout();
    // Stores the list as the list in use and fills it with 24 up to the
    // slot count; a null list is stored as it is.
    void SetLoadout(Loadout* loadout);
    // Appends when the list in use has a free slot (duplicates allowed).
    void AddToLoadout(TrapType kind);
    // Removes the first occurrence; false when there was none.
    bool RemoveFromLoadout(TrapType kind);
    void ClearLoadout();

    Loadout* get_Loadout() { return loadout; }
    void set_Loadout(Loadout* list);
    Loadout* get_LimitedLoadout() { return limitedLoadout; }
    void set_LimitedLoadout(Loadout* list);

    bool IsModeActive(ModeType mode);
    void SetModeActive(ModeType mode, bool on) { ActiveModes->set_Item(int32_t(mode), on); }
    // The switches last used on the stage (a copy), or all off.
    void LoadStageModes(System::String* stageKey);
    // A copy of the switches under the current stage's key.
    void SaveStageModes();
    // The product of the expMultiplier of every active mode (1 with none);
    // an active mode without a record raises an error.
    float GetExpMultiplier();

    int32_t get_SlotCount() { return SlotCount; }
    void set_SlotCount(int32_t count) { SlotCount = count; }
    int32_t get_SelectedSpell() { return SelectedSpell; }
    void set_SelectedSpell(int32_t spell) { SelectedSpell = spell; }
    System::Collections::Generic::List<LayoutEntry*>* get_RetryLayout() { return RetryLayout; }
    void set_RetryLayout(System::Collections::Generic::List<LayoutEntry*>* layout) { RetryLayout = layout; }

    // A new map with every mode number but 12, all off.
    static ModeMap* NewModeMap();

    int32_t SlotCount; // follows the player level on every load and save
    Loadout* loadout;
    Loadout* limitedLoadout;
    ModeMap* ActiveModes;
    System::Collections::Generic::Dictionary<System::String*, ModeMap*>* StageModes;
    int32_t SelectedSpell;
    System::Collections::Generic::List<LayoutEntry*>* RetryLayout; // null while none is kept

private:
    Loadout*& InUse();
    void Fill(Loadout* list);
};

} // namespace game
