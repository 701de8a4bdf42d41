/*
 * Holds the game's shared tuning values and lookup tables, with small operations built on them.
 * The static constructor fills three managed collections (unit text keys, effect groups, grid
 * directions), so code that reads them must go through EnsureConstructed first. The effect
 * shortcuts form a chain: a group yields a member name, the positioned versions turn camera
 * distance into a volume, and GameSound receives the result; an empty name ends the chain
 * silently. GetStars instead draws on the player's unlocks and upgrades, so its thresholds can
 * move with progress.
 */
#include "game/flow/GameGlobals.h"

#include <cmath>
#include <string>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"
#include "game/screens/DesignScreen.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"
#include "platform/pravik/Exception.h"

namespace game
{

// The plain values hold from the start, so that a reader of a constant needs
// no constructed class; the static constructor sets them again, in order.
bool GameGlobals::overlaysHidden = false;
bool GameGlobals::gameOver = false;
bool GameGlobals::progressionLocks = true;
bool GameGlobals::achievementsSilent = false;
bool GameGlobals::achievementsReported = true;
float GameGlobals::viewWidth = kDesignViewWidth;
float GameGlobals::viewHeight = kDesignViewHeight;
float GameGlobals::forceFactor = 0.5f;
float GameGlobals::tileWidth = 0.24f;
float GameGlobals::tileHeight = 0.24f;
int32_t GameGlobals::gridRows = 11;
int32_t GameGlobals::gridColumns = 20;
float GameGlobals::unitConstantA = -10.0f;
float GameGlobals::unitTimeLimit = 3.0f;
float GameGlobals::unitFactor = 0.5f;
int32_t GameGlobals::goldPerLevel = 50;
int32_t GameGlobals::killBonusGold = 50;
float GameGlobals::fieldConstant = 0.15f;
// The masks hold one bit per layer, not a layer number: layer 13 is stored as 8192. Masks are
// therefore joined with |, as uiLayerMask does for layers 5 and 22.
int32_t GameGlobals::layerMask13 = 1 << 13;
int32_t GameGlobals::layerMask14 = 1 << 14;
int32_t GameGlobals::layerMaskSide1 = 1 << 15;
int32_t GameGlobals::layerMaskSide2 = 1 << 18;
int32_t GameGlobals::uiLayerMask = (1 << 5) | (1 << 22);
int32_t GameGlobals::layerMask23And24 = (1 << 23) | (1 << 24);
// The three collections start as null and exist only once StaticCtor has run, unlike the plain
// values above, which can be read at any time.
GameGlobals::List<GameGlobals::Map<int32_t, System::String*>*>* GameGlobals::textTables;
GameGlobals::Map<System::String*, GameGlobals::List<System::String*>*>* GameGlobals::sfxGroups;
GameGlobals::Map<int32_t, TavroEngine::Vector2>* GameGlobals::directions;
int32_t GameGlobals::specialIdA = 5000;
int32_t GameGlobals::specialIdB = 5001;

namespace
{
using System::String;

// The unit texts, picked by table and key.
const char* const kTextTables[2][7] = {
    {"UNIT_SHOUT_0", "UNIT_SHOUT_1", "UNIT_SHOUT_2", "UNIT_SHOUT_3", "UNIT_SHOUT_4", "UNIT_SHOUT_5",
     "UNIT_SHOUT_6"},
    {"UNIT_CRY_0", "UNIT_CRY_1", "UNIT_CRY_2", "UNIT_CRY_3", "UNIT_CRY_4", "UNIT_CRY_5", "UNIT_CRY_6"},
};

// One row of the effect table, which StaticCtor expands into a list of effect names. The array
// takes its length from kSfxGroupCount, so a new row needs that constant raised; raising it
// without a row would leave a zero-filled entry whose name is null.
struct SfxGroup
{
    const char* name;
    // Also the highest number used in a member name. A size of 0 would give an empty list, which
    // PlayGroupSfxAt treats like a missing group.
    int32_t size;
};
// Members are "<group>_<n>" from 1, but the single-member group, whose one
// effect has the group's own name.
const SfxGroup kSfxGroups[GameGlobals::kSfxGroupCount] = {
    {"hit_blunt", 5}, {"hit_blade", 6}, {"scream", 13}, {"die", 7},     {"step", 9}, {"arrow", 5},
    {"fire", 3},      {"ice", 2},       {"zap", 3},     {"crumble", 4}, {"gong", 1}, {"splash", 3},
    {"goblin", 11},   {"orc", 6},       {"bat", 3},     {"spike", 3},   {"saw", 3},  {"boom", 2},
    {"coin", 4},      {"gore", 5},      {"magic", 3},
};

// Each mutable static of the class has a row here, so a new one needs its definition above, a row
// in this table and an assignment in StaticCtor.
pravik::FieldInfo kGlobalsFields[] = {
    PRAVIK_STATIC_FIELD(GameGlobals, overlaysHidden, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, gameOver, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, progressionLocks, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, achievementsSilent, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, achievementsReported, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, viewWidth, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, viewHeight, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, forceFactor, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, tileWidth, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, tileHeight, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, gridRows, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, gridColumns, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, unitConstantA, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, unitTimeLimit, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, unitFactor, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, goldPerLevel, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, killBonusGold, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, fieldConstant, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, layerMask13, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, layerMask14, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, layerMaskSide1, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, layerMaskSide2, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, uiLayerMask, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, layerMask23And24, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, textTables, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, sfxGroups, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, directions, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, specialIdA, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(GameGlobals, specialIdB, pravik::kFieldPublic),
};
pravik::MethodInfo kGlobalsMethods[] = {
    PRAVIK_METHOD(GameGlobals, Round2, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, GetStars, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, LayerMaskForSide, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, RotateMask4, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, IsOddKind, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, Identity, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, OffsetId1000, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, OffsetId2000, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, PlaySfx, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, PlaySfxScaled, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, PlaySfxAt, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, PlaySfxByDistance, kStaticMethod),
    PRAVIK_METHOD(GameGlobals, PlayGroupSfxAt, kStaticMethod),
};
} // namespace

// Abstract and sealed together are how managed metadata expresses a static class: it can be
// neither instantiated nor derived from.
PRAVIK_DEFINE_CLASS(GameGlobals, {.image = kGameImage,
                                  .name = "GameGlobals",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                                  .fields = kGlobalsFields,
                                  .methods = kGlobalsMethods,
                                  .staticConstructor = &GameGlobals::StaticCtor});

// Because this assigns every static again, a switch changed before the class is constructed loses
// that change. Code that writes one early should call EnsureConstructed beforehand.
void GameGlobals::StaticCtor()
{
    overlaysHidden = false;
    gameOver = false;
    progressionLocks = true;
    achievementsSilent = false;
    achievementsReported = true;
    viewWidth = kDesignViewWidth;
    viewHeight = kDesignViewHeight;
    forceFactor = 0.5f;
    tileWidth = 0.24f;
    tileHeight = 0.24f;
    gridRows = 11;
    gridColumns = 20;
    unitConstantA = -10.0f;
    unitTimeLimit = 3.0f;
    unitFactor = 0.5f;
    goldPerLevel = 50;
    killBonusGold = 50;
    fieldConstant = 0.15f;
    layerMask13 = 1 << 13;
    layerMask14 = 1 << 14;
    layerMaskSide1 = 1 << 15;
    layerMaskSide2 = 1 << 18;
    uiLayerMask = (1 << 5) | (1 << 22);
    layerMask23And24 = (1 << 23) | (1 << 24);

    textTables = pravik::New<List<Map<int32_t, String*>*>>();
    // The position in the list is the table number and the map key is the column, so table 1 with
    // key 3 gives "UNIT_CRY_3". Reordering the rows would change which text a stored index
    // selects.
    for (const auto& table : kTextTables)
    {
        auto* map = pravik::New<Map<int32_t, String*>>();
        for (int32_t key = 0; key < 7; ++key)
            map->Add(key, String::New(table[key]));
        textTables->Add(map);
    }

    sfxGroups = pravik::New<Map<String*, List<String*>*>>();
    for (const SfxGroup& group : kSfxGroups)
    {
        auto* members = pravik::New<List<String*>>();
        for (int32_t i = 1; i <= group.size; ++i)
        {
            // For example "ice" with size 2 gives "ice_1" and "ice_2", while "gong" with size 1
            // gives just "gong". Growing a single-member group to 2 therefore also renames its
            // first effect to the numbered form.
            members->Add(group.size == 1 ? String::New(group.name)
                                         : String::New(std::string(group.name) + "_" + std::to_string(i)));
        }
        sfxGroups->Add(String::New(group.name), members);
    }

    // With y pointing up, the keys run clockwise from down: 0 down, 1 left, 2 up, 3 right.
    // Opposite directions are two keys apart, so (key + 2) % 4 turns around.
    directions = pravik::New<Map<int32_t, TavroEngine::Vector2>>();
    directions->Add(0, TavroEngine::Vector2(0.0f, -1.0f));
    directions->Add(1, TavroEngine::Vector2(-1.0f, 0.0f));
    directions->Add(2, TavroEngine::Vector2(0.0f, 1.0f));
    directions->Add(3, TavroEngine::Vector2(1.0f, 0.0f));

    specialIdA = 5000;
    specialIdB = 5001;
}

void GameGlobals::EnsureConstructed()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GameGlobals>());
}

// Adding half a hundredth before cutting off the rest does the rounding: 1.237 becomes 124.2, is
// cut to 124 and returns 1.24.
float GameGlobals::Round2(float x)
{
    return std::trunc((x + 0.005f) * 100.0f) / 100.0f;
}

// The mode checks come first and ignore the lives altogether. Otherwise the rating compares the
// lives with 95 and 50 percent of the largest number the player could start with.
int32_t GameGlobals::GetStars(int32_t lives)
{
    EnsureConstructed();
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // Casual is tested before Swarm, so with both active the rating is 1. Missing unlock data
    // counts as neither mode being active.
    if (unlocks != nullptr && unlocks->IsModeActive(ModeType::Casual))
        return 1;
    if (unlocks != nullptr && unlocks->IsModeActive(ModeType::Swarm))
        return 3;
    int32_t most = 20;
    if (BonusInfo* bonus = DataRepository::GetBonusInfo(BonusType(0)))
    {
        UserUpgrades* upgrades = pravik::NotNull(UserDataManager::get_Upgrades());
        // Level 1 adds nothing; each further level adds intValue. With intValue 2 and level 3 the
        // maximum is 20 + 2 * 2 = 24. The upgrades are required only on this path, when the bonus
        // entry exists.
        most = 20 + bonus->intValue * (upgrades->GetStoredBonusLevel(0) - 1);
    }
    // For a maximum of 20 the limits are 19 and 10: 19 or more lives give three stars, 10 to 18
    // two, 1 to 9 one. For 24 they are 23 and 12.
    const int32_t three = TavroEngine::Mathf::RoundToInt(float(most) * 0.95f);
    const int32_t two = TavroEngine::Mathf::RoundToInt(float(most) * 0.5f);
    if (lives >= three)
        return 3;
    // Zero lives, or a negative count, is the only way to a rating of 0.
    if (lives < two)
        return lives > 0 ? 1 : 0;
    return 2;
}

// Any value other than 1 or 2 widens the mask to both sides instead of giving an empty one, so a
// caller with no particular side can pass 0.
int32_t GameGlobals::LayerMaskForSide(int32_t side)
{
    EnsureConstructed();
    if (side == 2)
        return layerMaskSide2;
    if (side == 1)
        return layerMaskSide1;
    return layerMaskSide1 | layerMaskSide2;
}

// Rotates a four-bit mask left; bits pushed out at the top return at the bottom. Mask 1001 with
// one step gives 0010 | 0001 = 0011. The mask must lie in 0..15, because the right-shifted part is
// not trimmed, and steps in 0..4, because a negative shift count is undefined.
int32_t GameGlobals::RotateMask4(int32_t mask, int32_t steps)
{
    return ((mask << steps) & 15) | (mask >> (4 - steps));
}

void GameGlobals::PlaySfx(String* name)
{
    if (String::IsNullOrEmpty(name))
        return;
    GameSound::PlaySfx(name, GameSound::GetSfxVolume(), 1.0f);
}

void GameGlobals::PlaySfxScaled(String* name, float pitch)
{
    if (String::IsNullOrEmpty(name))
        return;
    GameSound::PlaySfx(name, GameSound::GetSfxVolume(), pitch);
}

// Falls off linearly with distance: full volume up to 1.45 units, about 0.65 at 2 units, and a
// floor of 0.1 from about 2.85 units on, so distant effects are quiet but not cut. The result is
// scaled by the player's effect volume, and a main camera must exist.
float GameGlobals::DistanceVolume(float x, float y)
{
    TavroEngine::Camera* camera = TavroEngine::Camera::get_main();
    // Kept as a Vector2 so that the camera's depth does not add to the distance.
    TavroEngine::Vector2 eye = pravik::NotNull(pravik::NotNull(camera)->get_transform())->get_position();
    const float distance = TavroEngine::Vector2::Distance(eye, TavroEngine::Vector2(x, y));
    return TavroEngine::Mathf::Clamp((3.0f - distance) / 1.55f, 0.1f, 1.0f) * GameSound::GetSfxVolume();
}

void GameGlobals::PlaySfxAt(String* name, float x, float y)
{
    PlaySfxByDistance(name, x, y, 1.0f);
}

void GameGlobals::PlaySfxByDistance(String* name, float x, float y, float pitch)
{
    // This test comes before DistanceVolume, so an empty name needs no camera.
    if (String::IsNullOrEmpty(name))
        return;
    GameSound::PlaySfx(name, DistanceVolume(x, y), pitch);
}

void GameGlobals::PlayGroupSfxAt(String* group, float x, float y)
{
    if (String::IsNullOrEmpty(group))
        return;
    // Stays outside the try block: sfxGroups is null until the class is constructed, and a failure
    // of that construction is not swallowed with the playback errors.
    EnsureConstructed();
    // A missing group or a failed play costs the effect its sound, never the caller its frame: the
    // callers are hits, deaths and bursts in the middle of a step.
    try
    {
        List<String*>* members = nullptr;
        if (!sfxGroups->TryGetValue(group, &members) || members == nullptr || members->get_Count() == 0)
            return;
        const int32_t pick = TavroEngine::Random::Range(0, members->get_Count());
        PlaySfxAt(members->get_Item(pick), x, y);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

// Compares squared distances, which order the same way as real ones and save the square roots. On
// a tie the earlier unit in the list wins; an empty list, or one holding only null entries,
// returns null. The list itself must not be null.
Unit* GameGlobals::FindNearestUnit(List<Unit*>* units, TavroEngine::Vector2 point)
{
    Unit* nearest = nullptr;
    float best = 0.0f;
    for (Unit* unit : *pravik::NotNull(units))
    {
        // The engine's own comparison decides what counts as null here, not a plain pointer test.
        if (TavroEngine::Object::op_Equality(unit, nullptr))
            continue;
        const float distance = TavroEngine::Vector2::SqrMagnitude(unit->get_Position() - point);
        // The null test admits the first unit whatever its distance, so the starting 0 in best is
        // never compared.
        if (nearest == nullptr || distance < best)
        {
            nearest = unit;
            best = distance;
        }
    }
    return nearest;
}

} // namespace game
