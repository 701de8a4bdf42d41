#pragma once
// GameGlobals: the game's shared constants and switches (board and view
// sizes, the layer masks the game's queries use, the effect groups, the four
// grid directions) and the small operations every part of the game calls:
// two-decimal rounding, the star rating of a result, the masks of a side and
// the sound-effect shortcuts. The static constructor fills it before the
// first use.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Unit;

class GameGlobals final : public pravik::Object
{
    PRAVIK_OBJECT(GameGlobals, pravik::Object)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr int32_t kSfxGroupCount = 21;

    static void StaticCtor();
    // Runs the static constructor when it has not run yet.
    static void EnsureConstructed();

    // trunc((x + 0.005) * 100) / 100: two decimals, halves up for positive x.
    static float Round2(float x);
    // 0..3 stars for the lives left at the end of a stage (runes 0 and 1
    // fix the rating; otherwise against 20 lives plus the first bonus's).
    static int32_t GetStars(int32_t lives);
    // Side 1 or 2 alone, any other side both.
    static int32_t LayerMaskForSide(int32_t side);
    static int32_t RotateMask4(int32_t mask, int32_t steps);
    static bool IsOddKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }
    static int32_t Identity(int32_t value) { return value; }
    static int32_t OffsetId1000(int32_t value) { return value + 1000; }
    static int32_t OffsetId2000(int32_t value) { return value + 2000; }

    // Sound effects at the world origin; an empty name plays nothing.
    static void PlaySfx(System::String* name);
    static void PlaySfxScaled(System::String* name, float pitch);
    // Louder the nearer the point is to the main camera.
    static void PlaySfxAt(System::String* name, float x, float y);
    static void PlaySfxByDistance(System::String* name, float x, float y, float pitch);
    // A random member of the group, played like PlaySfxAt.
    static void PlayGroupSfxAt(System::String* group, float x, float y);
    // The unit of the list nearest to the point, or null.
    static Unit* FindNearestUnit(List<Unit*>* units, TavroEngine::Vector2 point);

    static bool overlaysHidden;
    static bool gameOver; // set once the stage's result is in: no more floating texts
    static bool progressionLocks;
    static bool achievementsSilent;
    static bool achievementsReported;
    static float viewWidth;
    static float viewHeight;
    static float forceFactor;
    static float tileWidth;
    static float tileHeight;
    static int32_t gridRows;
    static int32_t gridColumns;
    static float unitConstantA;
    static float unitTimeLimit;
    static float unitFactor;
    static int32_t goldPerLevel;
    static int32_t killBonusGold;
    static float fieldConstant;
    static int32_t layerMask13;
    static int32_t layerMask14;
    static int32_t layerMaskSide1;
    static int32_t layerMaskSide2;
    static int32_t uiLayerMask;
    static int32_t layerMask23And24;
    static List<Map<int32_t, System::String*>*>* textTables;
    static Map<System::String*, List<System::String*>*>* sfxGroups;
    static Map<int32_t, TavroEngine::Vector2>* directions;
    static int32_t specialIdA;
    static int32_t specialIdB;

private:
    static float DistanceVolume(float x, float y);
};

} // namespace game
