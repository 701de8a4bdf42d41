/*
 * Declares the interface of the shared tooltip: the strings its texts are built from, one showing
 * operation per kind of object and the state that joins them. A showing starts in Begin, which
 * returns a ticket number and fills in the local point, and continues through the title, value and
 * body meshes to Show. Show receives only anchors and a point, so texts and width mode must
 * already be in the members when it runs. The ticket counter and the string builder are static and
 * so common to all instances, while each window keeps its own current ticket.
 */
#pragma once
// TooltipWindow: the one floating text window of a scene: a framed box with
// a title line, an optional value line in its top-right corner and a
// wrapped body, shown beside a point and kept on the screen. Each kind of
// object has its own showing operation that composes the texts from the
// game data and the player's saved state; every showing ends in one layout
// step (Show) that sizes the frame to the text. A showing hands out a
// ticket, so that its owner hides the window only if nobody has shown
// something else in it since.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace System::Text
{
class StringBuilder;
}

namespace game
{

// Forward declarations are enough here because the header only passes and stores pointers to these
// types. A source file that reads their members needs the full headers. TrapType and SpellType are
// passed by value and come from an included header instead.
class BonusInfo;
class ModeInfo;
class SpellUpgradeInfo;
class StageFieldPreview;
class StageInfo;
class TrapTierInfo;
class TrapUpgradeInfo;
class WaveInfo;
class px2dSlicedSprite;
class px2dTextMesh;

class TooltipWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TooltipWindow, TavroEngine::PravikBehaviour)
public:
    using Vector3 = TavroEngine::Vector3;

    // The two widths are whole numbers while the half extents below are floats, so the two pairs
    // should not be mixed without a conversion.
    static constexpr int32_t kMinimumWidth = 115;
    static constexpr int32_t kMeasureWidth = 300;
    static constexpr float kHalfWidth = 2.4f;
    static constexpr float kHalfHeight = 1.35f;

    // Texts of the compositions, by role.
    static constexpr const char* kPriceFormat = "{0}";
    // Strings that start with "$tip." are text keys to be looked up. The others here are literal
    // text or patterns with numbered places, in which a line break is part of the layout.
    static constexpr const char* kSeparator = "\n";
    static constexpr const char* kWallPlacementKey = "$tip.placeWall";
    static constexpr const char* kFloorPlacementKey = "$tip.placeFloor";
    static constexpr const char* kSpellNoteKey = "$tip.spellNote";
    static constexpr const char* kLockedTitle = "$tip.lockedTitle";
    static constexpr const char* kLockedBody = "$tip.lockedBody";
    static constexpr const char* kRequiredLevelKey = "$tip.requiredLevel";
    static constexpr const char* kTopTierLimitKey = "$tip.topTierLimit";
    // Boss and wave titles have separate patterns although both currently read "{0} {1}", so the
    // word order of one can change without touching the other.
    static constexpr const char* kBossTitleFormat = "{0} {1}";
    static constexpr const char* kWaveTitleFormat = "{0} {1}";
    static constexpr const char* kBossKey = "$tip.boss";
    static constexpr const char* kWaveKey = "$tip.wave";
    static constexpr const char* kRouteHeaderFormat = "{0} {1}";
    static constexpr const char* kRouteKey = "$tip.route";
    // The break comes first, so each unit starts a new line below whatever precedes it and the
    // list leaves no empty line at its end. A name "Orc" with a count of 3 gives a new line
    // reading "Orc x3".
    static constexpr const char* kUnitLineFormat = "\n{0} x{1}";
    static constexpr const char* kLineSeparator = "\n";
    static constexpr const char* kRuneCountKey = "$tip.runeCount";
    static constexpr const char* kPluralSuffixKey = "$tip.pluralSuffix";
    static constexpr const char* kSpecialRequirementFormat = "{0}\n";
    static constexpr const char* kSpecialRequirementKey = "$tip.specialRequirement";
    // No space separates the first two places, so the text put in {0} has to bring its own spacing
    // or line break. The mode variant below follows the same rule and adds a fourth place at the
    // end.
    static constexpr const char* kUnlockLineFormat = "{0}{1} {2}";
    static constexpr const char* kModeUnlockLineFormat = "{0}{1} {2} {3}";
    static constexpr const char* kUnlockLabelKey = "$tip.unlocks";
    static constexpr const char* kModeSuffixKey = "$tip.modeSuffix";
    static constexpr const char* kFreeBarricadeLeadIn = "";
    static constexpr const char* kFreeBarricadeKey = "$tip.freeBarricades";
    static constexpr const char* kGemBonusFormat = "{0}";
    static constexpr const char* kGemBonusKey = "$tip.gemBonus";
    static constexpr const char* kMultiplierKey = "$tip.multiplier";
    static constexpr const char* kCurrentLevelFormat = "{0} {1}\n";
    static constexpr const char* kCurrentLevelKey = "$tip.currentLevel";
    static constexpr const char* kNotUpgradedKey = "$tip.notUpgraded";
    // The leading break matters: after text that already ends in a break, such as a line made with
    // kCurrentLevelFormat, it produces one empty line between the current level and the next.
    static constexpr const char* kNextLevelFormat = "\n{0} {1}\n";
    static constexpr const char* kNextLevelKey = "$tip.nextLevel";
    static constexpr const char* kFirstPriceKey = "$tip.firstPrice";
    static constexpr const char* kPriceKey = "$tip.price";
    static constexpr const char* kShortageKey = "$tip.shortage";
    static constexpr const char* kMaxLevelKey = "$tip.maxLevel";
    static constexpr const char* kTierUnlockedKey = "$tip.tierUnlocked";
    static constexpr const char* kNextTierKey = "$tip.nextTier";
    static constexpr const char* kCurrentValueFormat = "{0}\n";
    static constexpr const char* kNextValueFormat = "{0}\n";
    // The three stats an upgrade line may raise, and their labels.
    static constexpr const char* kStatA = "damage";
    static constexpr const char* kStatB = "range";
    static constexpr const char* kStatC = "cooldown";
    static constexpr const char* kStatALabel = "$tip.statDamage";
    static constexpr const char* kStatBLabel = "$tip.statRange";
    static constexpr const char* kStatCLabel = "$tip.statCooldown";
    static constexpr const char* kCurrentPercentFormat = "{0} +{1}%\n";
    // Two fixed decimals keep fractions of a percent readable: 0.5 is written as "+0.50%", where
    // the plain pattern above would give "+0.5%". The percent sign is literal and does not scale
    // the number, so the value passed must already be in percent.
    static constexpr const char* kCurrentSmallPercentFormat = "{0} +{1:0.00}%\n";
    static constexpr const char* kCurrentAbsoluteFormat = "{0} +{1}\n";
    // The next-level patterns repeat the current-level ones under their own names. A change to one
    // group has to be made in the other too if both halves of an upgrade text are to look alike.
    static constexpr const char* kNextPercentFormat = "{0} +{1}%\n";
    static constexpr const char* kNextSmallPercentFormat = "{0} +{1:0.00}%\n";
    static constexpr const char* kNextAbsoluteFormat = "{0} +{1}\n";

    void Ctor();
    static void StaticCtor();

    // The only public showing that takes finished texts and lets the caller choose the width mode.
    // The others receive game objects or kinds, and none of them has a width parameter.
    int32_t ShowText(System::String* title, System::String* body, bool automaticWidth, float x, float y,
                     float z, int32_t hAnchor, int32_t vAnchor);
    int32_t ShowTrap(TrapType kind, float x, float y, float z, int32_t hAnchor, int32_t vAnchor);
    int32_t ShowSpell(SpellType id, float x, float y, float z, int32_t hAnchor, int32_t vAnchor);
    // The tier is passed together with its key and the trap kind, so the caller has to supply
    // three values that belong to the same trap.
    int32_t ShowTrapTier(TrapTierInfo* tier, int32_t tierKey, TrapType kind, float x, float y, float z,
                         int32_t hAnchor, int32_t vAnchor);
    int32_t ShowWave(WaveInfo* wave, int32_t number, float x, float y, float z, int32_t hAnchor,
                     int32_t vAnchor);
    int32_t ShowTrapUpgrade(TrapUpgradeInfo* upgrade, int32_t level, float x, float y, float z,
                            int32_t hAnchor, int32_t vAnchor);
    int32_t ShowSpellUpgrade(SpellUpgradeInfo* perk, int32_t level, float x, float y, float z,
                             int32_t hAnchor, int32_t vAnchor);
    int32_t ShowBonusUpgrade(BonusInfo* bonus, int32_t level, float x, float y, float z, int32_t hAnchor,
                             int32_t vAnchor);
    int32_t ShowStage(StageInfo* stage, float x, float y, float z, int32_t hAnchor, int32_t vAnchor);
    int32_t ShowStageDetails(StageInfo* stage, StageFieldPreview* preview, float x, float y, float z,
                             int32_t hAnchor, int32_t vAnchor);
    int32_t ShowMode(ModeInfo* mode, float x, float y, float z, int32_t hAnchor, int32_t vAnchor);

    void Show(int32_t hAnchor, int32_t vAnchor, float x, float y, float z);
    // Takes the number a showing returned. If one owner was given 7 and a later showing gave out
    // 8, hiding with 7 must leave the newer text in place; Hide below takes no ticket and so
    // cannot make that distinction.
    bool HideTicket(int32_t shown);
    bool Hide();
    Vector3 ToLocalPoint(float x, float y, float z);
    TavroEngine::Vector2 GetFrameSize();
    // Restarting the count makes earlier numbers come round again, so a ticket kept from before
    // the reset could match a later showing. Owners must drop their old tickets when this is
    // called.
    static void ResetTickets() { ticketCounter = 0; }

    // The three compositions are static and return the text, so a caller can obtain an upgrade
    // description without having a window on the screen.
    static System::String* ComposeTrapUpgrade(TrapUpgradeInfo* upgrade, int32_t level);
    static System::String* ComposeSpellUpgrade(SpellUpgradeInfo* perk, int32_t level);
    static System::String* ComposeBonusUpgrade(BonusInfo* bonus, int32_t level);

    px2dSlicedSprite* frame;
    px2dTextMesh* titleText;
    px2dTextMesh* priceText;
    px2dTextMesh* bodyText;
    // Carries the width choice to Show, which has no parameter for it. A showing must set it each
    // time, or the mode of the previous text remains in force.
    bool autoWidth;
    int32_t ticket;

    static int32_t ticketCounter;
    // One buffer serves every composition, including the static ones. Compositions must not
    // overlap, and text left over from one would run into the next unless it is cleared first.
    static System::Text::StringBuilder* builder;

private:
    // Returns the ticket and hands back the converted point through the reference, so both results
    // of the opening step can be passed straight on to ShowTitleAndBody.
    int32_t Begin(float x, float y, float z, Vector3& local);
    void SetValueLine(System::String* text);
    // The title and the body with no value line, shown where Begin placed it.
    int32_t ShowTitleAndBody(int32_t shown, Vector3 at, System::String* title, System::String* body,
                             bool automaticWidth, int32_t hAnchor, int32_t vAnchor);
    void AppendStageRunes(int32_t runes);
};

} // namespace game
