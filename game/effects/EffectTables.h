#pragma once
// The effects hub's member tables: one row per spawner of a family, read by
// the family's one spawn routine (and walked by its tests).
#include <cstdint>

#include "game/effects/DungeonDecorator.h"

namespace game
{

// Thrown pieces: sprite pieces that fly up out of a point, fall back under
// gravity, tumble and fade (the template: offset +-0.1, white, friction 1,
// height 1, gravity -25, a turn of U[0, 360], sliding, spin U[-S, S], a fade
// over the last second).
enum class PieceSprite : int32_t
{
    Fixed,         // the row's sprite
    FamilyRandom,  // the family's number drawn from first..last
    FamilyInOrder, // the family's numbers first, first + 1, ...
    CallerPrefix,  // the caller's prefix numbered 1, 2, ..., count
};

enum class PieceAim : int32_t
{
    Random,  // a random direction
    Arc,     // theta = U[minimum, maximum] degrees, the caller's angles
    Rotated, // the caller's direction turned by U[-spread, spread] degrees (length kept)
    Against, // the same, thrown against the direction
};

enum class PieceTurn : int32_t
{
    Degrees,      // U[0, 360] degrees
    SmallDegrees, // U[0, 6.28319] degrees, as the pieces were authored
    Whole,        // a whole number of degrees, 0..359
    None,
};

enum class PieceSpin : int32_t
{
    Symmetric, // U[-S, S]
    Signed,    // magnitude U[a, b], either sign with equal chance
    None,
};

struct ThrownPieceRow
{
    const char* member;
    GoreGate gate;
    PieceSprite spriteKind;
    const char* sprite; // sprite or family prefix
    int32_t first, last;
    // Speed: base var v; a negative base takes the caller's speed; with
    // speedTo > 0 the speed is U[base, speedTo] instead.
    float speed, speedVar, speedTo;
    PieceAim aim;
    float aimSpread;
    // Vertical speed: base var v; a negative base takes the caller's speed.
    float verticalSpeed, verticalVar;
    float lifetime, lifetimeVar;
    float offset, friction, height;
    PieceTurn turn;
    bool slides;
    PieceSpin spinKind;
    float spinA, spinB;
    // Fade over fadeDuration (0: none), starting fadeLead before the end
    // (fromEnd) or fadeLead after the start.
    float fadeDuration, fadeLead;
    bool fadeFromEnd;
    float shrinkDuration; // > 0: shrinks to scale 0 over it
};

enum ThrownPiece : int32_t
{
    kDropletsInArc,
    kBodyParts,
    kGibs,
    kChunk,
    kBreakPieces,
    kDebrisJet,
    kShards,
    kShrinkingShards,
    kFleshBits,
    kSplatterBurst,
    kRecoilDrop,
    kRubble,
    kShardBurst,
    kThrownPieceCount,
};

extern const ThrownPieceRow kThrownPieces[kThrownPieceCount];

// What a thrown-piece spawner was called with.
struct ThrowRequest
{
    TavroEngine::Vector2 position;
    int32_t count;
    float speed;                    // the caller's speed (rows with a negative base)
    TavroEngine::Vector2 direction; // Rotated and Against rows
    float minAngle, maxAngle;       // Arc rows, degrees
    System::String* prefix;         // CallerPrefix rows
};

// Throws the row's pieces (the gate and the count checked by the caller);
// after each piece, the follow-up runs with the piece's lifetime. Ends at
// the first piece the particle pool cannot give.
void ThrowPieces(const ThrownPieceRow& row, const ThrowRequest& request,
                 void (*afterPiece)(TavroEngine::Vector2 position, float lifetime) = nullptr);

} // namespace game

namespace game
{

// Animated effects: the animated-effect prefab of the effects pool playing
// one clip.
enum class AnimatedStart : int32_t
{
    Play,
    PlayWithSound,       // the row's sound at the effect's position first
    PlayAndDespawnAfter, // returned to the pool after one second
};

enum class AnimatedTurn : int32_t
{
    None,
    Whole,        // a whole number of degrees 0..359, drawn before the spawn
    Degrees,      // U[0, 360]
    SmallDegrees, // U[0, 6.28319] degrees, as the effects were authored
    Argument,     // the caller's angle
};

enum class AnimatedScale : int32_t
{
    None,
    Large,        // three draws of U[1, 1.5]
    VariantLarge, // three draws of U[1.5, 1.8]
    VariantSmall, // three draws of U[1.25, 1.5]
    Slash,        // (U[0.2, 0.5], U[0.3, 1], 1)
};

struct AnimatedEffectRow
{
    const char* member;
    GoreGate gate;
    const char* clip; // null: the caller's clip or a row-specific choice
    AnimatedStart start;
    const char* sound;
    int32_t order; // -1: the launch's order stays; -2: the caller's order
    AnimatedTurn turn;
    AnimatedScale scale;
};

enum AnimatedMember : int32_t
{
    kSplash,
    kBloodSplat,
    kSplatAnimation,
    kExplosion,
    kSmokeBlast,
    kAnimation,
    kHitAnimation,
    kImpact,
    kTintedSplash,
    kOrientedAnimation,
    kLargeSplat,
    kSplatVariant,
    kSlashSplat,
    kFollowingAnimation,
    kAnimatedMemberCount,
};

extern const AnimatedEffectRow kAnimatedEffects[kAnimatedMemberCount];

class DebrisSprite;

// The common animated-effect spawn of the row (gate checked by the caller):
// the effect spawned, parented to the effects root, the clip played, placed,
// started and given the row's turn, scale and order. Null when the effects
// pool gives none.
DebrisSprite* SpawnAnimated(const AnimatedEffectRow& row, TavroEngine::Vector2 position,
                            System::String* clip = nullptr, int32_t order = 0, float angle = 0.0f);

} // namespace game
