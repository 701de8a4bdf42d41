#pragma once
// BuildCard: the small card that shows one trap kind, one spell or one
// bonus: its icon, its price and whether the gold covers it, a spell's
// recharge and a flash. The build bar, the build menu's ring, the tier menu
// and (as MenuBuildCard) the load-out screen and the upgrade window all use
// it. The owner shows an item on it and re-colours its price when gold
// changes; the card never watches the gold itself.
//
// Kinds: traps 0-23 (24 none), spells 0-7 (8 none), bonuses 0-1 (2 none);
// at most one of the three records is set at a time.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace game
{

class BonusInfo;
class HudController;
class LoadoutPanel;
class SpellInfo;
class Tile;
class TrapInfo;
class UpgradeWindow;
class px2dBaseSprite;
class px2dClippedSprite;
class px2dTextMesh;

class BuildCard : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BuildCard, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kNoSpell = 8;
    static constexpr int32_t kNoBonus = 2;
    static constexpr int32_t kNoPriceShown = -1;
    static constexpr const char* kEmptyTrapSprite = "card_empty";
    static constexpr const char* kEmptySpellSprite = "spell_empty";
    static constexpr const char* kEmptySpellFrameSprite = "spell_frame_empty";
    static constexpr const char* kPressSound = "card_press";
    static constexpr const char* kPluralSuffixKey = "$hud.plural_suffix";
    static constexpr const char* kFreeBarricadeTitle = "$hud.free_barricade_title";
    static constexpr const char* kFreeBarricadeKey = "$hud.free_barricade_text";
    static constexpr const char* kFlashRoutine = "FlashRoutine";
    // Tooltips open this far above the card.
    static constexpr float kTooltipRise = 0.16f;

    void Ctor();

    void SetTrap(int32_t trapIndex);
    // SetTrap, then the colours of the price against the gold.
    void SetTrapFor(int32_t trapIndex, int32_t gold);
    // SetTrapFor with the kind's record already found (DataRepository.GetTrapInfo).
    void SetTrapFor(int32_t trapIndex, TrapInfo* info, int32_t gold);
    // Whether SetTrapFor(index, info, gold) at that price would leave the
    // card as it stands: the same kind and record, the price showing, and
    // the colours of that price against the gold.
    bool ShowsTrapFor(int32_t index, TrapInfo* info, int32_t price, int32_t gold)
    {
        return info != nullptr && index == trapIndex && info == trapInfo && spellIndex == kNoSpell &&
               bonusIndex == kNoBonus && price == shownPrice && price != kNoPriceShown &&
               colouredIcon == primaryIcon && colouredShadow == secondaryIcon && colouredPrice == priceText &&
               (price > gold ? colouredShort : colouredWhite);
    }
    void SetSpell(int32_t spellIndex);
    void SetBonus(int32_t bonusIndex);
    void SetOwner(HudController* hud) { owner = hud; }
    bool get_ShowsInfo() { return showsInfo; }
    void set_ShowsInfo(bool value) { showsInfo = value; }
    bool get_ShowsFreeBarricades() { return showsFreeBarricades; }
    void set_ShowsFreeBarricades(bool value) { showsFreeBarricades = value; }
    int32_t get_TrapIndex() { return trapIndex; }
    int32_t get_SpellIndex() { return spellIndex; }
    int32_t get_BonusIndex() { return bonusIndex; }
    int32_t get_SlotNumber() { return slotNumber; }
    Tile* get_BuildTile() { return buildTile; }
    void set_BuildTile(Tile* tile)
    {
        if (tile != buildTile)
        {
            buildTile = tile;
            NoteShownChange();
        }
    }

    // Grey icons and a red price while the price is above the gold; a
    // price equal to the gold is affordable. Only trap cards are coloured.
    void RefreshPrice(int32_t gold);
    // The same against the price the card shows (just set by SetTrap).
    void RefreshShownPrice(int32_t gold);
    // The visible band of the cooldown icons runs from the fill (clamped
    // to 0..1) to the top: 1 hides them.
    void SetCooldownFill(float fill);
    void Flash();
    virtual void OnPress();

    // Engine messages.
    void Start();

    pravik::Routine FlashRoutine();

    px2dBaseSprite* primaryIcon;
    px2dBaseSprite* secondaryIcon;
    px2dBaseSprite* flashSprite;
    px2dTextMesh* priceText; // may be null
    px2dTextMesh* secondPriceText;
    int32_t slotNumber;
    int32_t trapIndex;
    int32_t spellIndex;
    int32_t bonusIndex;
    Tile* buildTile;
    TrapInfo* trapInfo;
    SpellInfo* spellInfo;
    BonusInfo* bonusInfo;
    HudController* owner;
    px2dClippedSprite* cooldownIcon;       // may be null
    px2dClippedSprite* secondCooldownIcon; // may be null
    int32_t tooltipTicket;
    int32_t shownPrice; // the price the texts show; kNoPriceShown when hidden
    System::String* emptyTrapSpriteName;
    System::String* emptySpellSpriteName;
    System::String* emptySpellFrameSpriteName;
    bool showsInfo;
    bool showsFreeBarricades;
    // The price text's game object, looked up once for the text it belongs
    // to (a clone's text is another, so it looks its own up).
    px2dTextMesh* priceTextOwnerOf;
    TavroEngine::GameObject* priceTextObject;
    // The icons and price text last coloured by the card, white
    // (colouredWhite) or as a price above the gold (colouredShort), and not
    // coloured since.
    px2dBaseSprite* colouredIcon;
    px2dBaseSprite* colouredShadow;
    px2dTextMesh* colouredPrice;
    bool colouredWhite;
    bool colouredShort;
    // Moves on with every change the card makes to what it shows (its item,
    // price, colours and build tile): a reader that saw the card at one
    // count knows it unchanged while the count stays.
    int32_t shownStamp;
    // The same over every card: while it stands, no card changed.
    static inline uint64_t s_ShownChanges = 0;

protected:
    void NoteShownChange()
    {
        ++shownStamp;
        ++s_ShownChanges;
    }
    void ShowTrap(int32_t index, bool againstGold, int32_t gold, TrapInfo* known = nullptr);
    void ShowOnIcons(System::String* spriteName, bool cooldownIcons);
    void ShowPrice(int32_t price);
    void ShowAffordability(int32_t price, int32_t gold);
    void HidePrice();
    void ResetColours();
    // The icons in one shade and the price in another: short of gold or not.
    void PaintCard(bool shortOfGold, TavroEngine::Color icon, TavroEngine::Color price);
    TavroEngine::GameObject* PriceTextObject();
};

// The card of the load-out panel and the upgrade window: a click selects
// its item there, and it shows the item's upgrade level. The load-out panel
// takes precedence when a card has both owners.
class MenuBuildCard : public BuildCard
{
    PRAVIK_OBJECT(MenuBuildCard, BuildCard)
public:
    void Ctor() { BuildCard::Ctor(); }

    void SetLevel(int32_t level);
    void SetSelected(bool on);
    void OnClick();
    void OnToggled(TavroEngine::Component* toggle);

    LoadoutPanel* loadoutPanel;                // may be null
    UpgradeWindow* upgradeWindow;              // may be null
    TavroEngine::Component* selectionMarker;   // may be null
    pravik::Array<px2dTextMesh*>* levelLabels; // at least one
};

} // namespace game
