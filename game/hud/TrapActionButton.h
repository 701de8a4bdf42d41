#pragma once
// TrapActionButton: one button of the menu over a placed trap: an upgrade
// to one of its tiers (icon, price, greyed while it cannot be bought), the
// sale (showing the refund) or the choice of a new target point. The trap
// menu sets it up and tells it the gold; a click goes to the HUD.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class HudController;
class Trap;
class TrapTierInfo;
class px2dBaseSprite;
class px2dTextMesh;

class TrapActionButton : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapActionButton, TavroEngine::PravikBehaviour)
public:
    // Action keys: 1-4 a tier, -1 sell, -2 a new target point; 0 is inert.
    static constexpr int32_t kSell = -1, kRetarget = -2;
    static constexpr int32_t kNoTrap = 24;
    // Tiers above this one are the top tiers, of which a kind may carry a
    // limited number on the board.
    static constexpr int32_t kLastOpenTier = 2;
    static constexpr int32_t kLevelsPerTier = 5;
    static constexpr const char* kRetargetSprite = "button_retarget";
    static constexpr const char* kSellSprite = "button_sell";
    static constexpr const char* kSellKey = "$hud.sell_format";
    static constexpr float kPriceLetterGap = 0.01f;

    void Ctor();

    void Setup(int32_t kind, int32_t key, TrapTierInfo* tier, Trap* trap);
    void RefreshAffordability(int32_t gold);
    void OnClick();
    // The trap menu's own hook; the button does nothing here.
    void OnHover() {}

    int32_t get_ActionKey() { return actionKey; }
    TrapTierInfo* get_TierInfo() { return tierInfo; }
    int32_t get_TrapKind() { return trapKind; }
    int32_t get_Price() { return price; }
    bool get_Usable() { return usable; }
    HudController* get_Owner() { return owner; }
    void set_Owner(HudController* value) { owner = value; }
    TavroEngine::Component* get_Card() { return card; }
    void set_Card(TavroEngine::Component* value) { card = value; }

    // The number of top-tier traps of one kind the board may carry: 1, and
    // in endless play one more for every ten announced waves.
    static int32_t TopTierLimit();
    // The upgrade level a tier needs: 5 per tier, the top tiers as tier 3.
    static int32_t RequiredLevel(int32_t tier);

    px2dBaseSprite* icon;
    px2dBaseSprite* secondIcon;
    px2dTextMesh* priceText;
    px2dTextMesh* secondPriceText;
    int32_t actionKey;
    TrapTierInfo* tierInfo;
    int32_t trapKind;
    int32_t price;
    bool usable;
    HudController* owner;
    TavroEngine::Component* card;

private:
    void ShowIcon(const char* name);
    void ShowIcon(System::String* name);
    void ShowPrice(System::String* text, float letterGap);
};

} // namespace game
