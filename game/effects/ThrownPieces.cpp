// The thrown-piece spawners: one table row per member, one routine.
#include "game/effects/DungeonDecorator.h"
#include "game/effects/EffectTables.h"
#include "game/effects/SpriteParticle.h"
#include "game/flow/GameGlobals.h"
#include "game/types/Utility.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Vector2;
using D = DungeonDecorator;

namespace
{
// Callers give arc angles in degrees, while the Arc case multiplies them by this before
// D::Direction. 90 becomes about 1.5708, and 360 becomes about 6.28319, a full turn.
constexpr float kThrownPiecesDegreesToRadians = 0.0174533f;
// Values that most rows share. A row that differs writes its own number in that column, as
// SpawnBloodDropletsInArc does with a friction of 4.
constexpr float kTemplateOffset = 0.1f, kTemplateFriction = 1.0f, kTemplateHeight = 1.0f;
// Gravity has no column in the table: ThrowPieces hands this one value to each piece, so changing
// it changes the fall of all the spawners at once.
constexpr float kTemplateGravity = -25.0f;
} // namespace

// clang-format off
const ThrownPieceRow kThrownPieces[kThrownPieceCount] = {
    // member, gate, sprite kind, sprite, first, last,
    // speed, var, to, aim, spread, vertical, var, lifetime, var, offset, friction, height,
    // turn, slides, spin kind, a, b, fade, lead, from end, shrink
    {"SpawnBloodDropletsInArc", GoreGate::Gore2, PieceSprite::Fixed, D::kDropletSprite, 0, 0,
     1.5f, 0.2f, 0.0f, PieceAim::Arc, 0.0f, 5.0f, 0.5f, 2.0f, 0.3f, kTemplateOffset, 4.0f, kTemplateHeight,
     PieceTurn::None, false, PieceSpin::None, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.0f},
    {"SpawnBodyParts", GoreGate::Gore1, PieceSprite::CallerPrefix, nullptr, 1, 0,
     -1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, -1.0f, 0.3f, 3.0f, 0.2f, 0.05f, kTemplateFriction, kTemplateHeight,
     PieceTurn::SmallDegrees, true, PieceSpin::Symmetric, 1200.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnGibs", GoreGate::Gore1, PieceSprite::FamilyRandom, D::kGibFamily, 1, 9,
     -1.0f, 0.3f, 0.0f, PieceAim::Arc, 0.0f, -1.0f, 0.3f, 3.0f, 0.2f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::SmallDegrees, true, PieceSpin::Symmetric, 1200.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnChunk", GoreGate::None, PieceSprite::Fixed, D::kChunkSprite, 0, 0,
     1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 3.0f, 0.2f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::SmallDegrees, true, PieceSpin::Symmetric, 300.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnBreakPieces", GoreGate::Gore1, PieceSprite::FamilyInOrder, D::kBreakFamily, 1, 4,
     1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 4.0f, 0.1f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnDebrisJet", GoreGate::None, PieceSprite::FamilyRandom, D::kRubbleFamily, 1, 6,
     2.0f, 0.4f, 0.0f, PieceAim::Rotated, 60.0f, 7.0f, 0.3f, 6.0f, 0.1f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 2500.0f, 0.0f, 0.5f, 0.5f, true, 0.0f},
    {"SpawnShards", GoreGate::None, PieceSprite::FamilyRandom, D::kShardFamily, 1, 3,
     2.5f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 6.0f, 0.1f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnShrinkingShards", GoreGate::Gore2, PieceSprite::FamilyRandom, D::kShardFamily, 1, 3,
     2.5f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 0.3f, 0.0f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 0.0f, 0.0f, false, 0.3f},
    {"SpawnFleshBits", GoreGate::Gore1, PieceSprite::FamilyRandom, D::kFleshFamily, 1, 5,
     1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 3.0f, 0.2f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 0.3f, 0.3f, true, 0.0f},
    {"SpawnSplatterBurst", GoreGate::Gore1, PieceSprite::FamilyRandom, D::kSplatterFamily, 0, 0,
     1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 2.0f, 0.2f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 0.3f, 0.3f, true, 0.0f},
    {"SpawnRecoilDrop", GoreGate::Gore1, PieceSprite::Fixed, D::kRecoilSprite, 0, 0,
     0.3f, 0.0f, 2.5f, PieceAim::Against, 45.0f, 0.0f, 0.0f, 0.35f, 0.0f, 0.0f, kTemplateFriction, 0.5f,
     PieceTurn::Degrees, true, PieceSpin::Signed, 500.0f, 2500.0f, 0.3f, 0.05f, false, 0.0f},
    {"SpawnRubble", GoreGate::None, PieceSprite::FamilyRandom, D::kRubbleFamily, 1, 6,
     1.0f, 0.3f, 0.0f, PieceAim::Random, 0.0f, 1.0f, 0.3f, 6.0f, 0.1f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Degrees, true, PieceSpin::Symmetric, 500.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
    {"SpawnShardBurst", GoreGate::Gore2, PieceSprite::FamilyRandom, D::kShardBurstFamily, 1, 6,
     -1.0f, 0.3f, 0.0f, PieceAim::Arc, 0.0f, 1.0f, 0.3f, 2.0f, 0.1f, kTemplateOffset, kTemplateFriction, kTemplateHeight,
     PieceTurn::Whole, true, PieceSpin::Symmetric, 1200.0f, 0.0f, 1.0f, 1.0f, true, 0.0f},
};
// clang-format on

void ThrowPieces(const ThrownPieceRow& row, const ThrowRequest& request,
                 void (*afterPiece)(Vector2 position, float lifetime))
{
    // A count below 1 throws nothing. The gate is not looked at here, so each spawner has to ask
    // Admits or Allows before it calls.
    for (int32_t i = 0; i < request.count; ++i)
    {
        // The piece's own draws come before it is taken.
        const float baseSpeed = row.speed < 0.0f ? request.speed : row.speed;
        // A positive speedTo turns the speed into an even draw between speed and speedTo, and
        // speedVar is then ignored: SpawnRecoilDrop draws from 0.3 to 2.5. Otherwise the base
        // speed is varied by speedVar. A negative row speed means that the caller's speed is the
        // base, but the range branch reads row.speed itself, so the two settings do not combine.
        const float speed =
            row.speedTo > 0.0f ? D::Uniform(row.speed, row.speedTo) : D::Vary(baseSpeed, row.speedVar);
        Vector2 velocity;
        switch (row.aim)
        {
        case PieceAim::Random:
            velocity = D::RandomDirection() * speed;
            break;
        // The request's angles count only for this aim. At fills in 0 and 360, so a spawner that
        // sets no angles throws all round.
        case PieceAim::Arc:
            velocity = D::Direction(D::Uniform(request.minAngle * kThrownPiecesDegreesToRadians,
                                               request.maxAngle * kThrownPiecesDegreesToRadians)) *
                       speed;
            break;
        // The direction is not normalised here, so its length scales the speed as well. At leaves
        // it at zero, which would give no sideways motion, so a spawner with this aim has to set
        // it. The spread is passed on as it stands in the table, 60 for SpawnDebrisJet, without
        // the radian conversion of the Arc case.
        case PieceAim::Rotated:
            velocity =
                Utility::RotateVector(request.direction, D::Uniform(-row.aimSpread, row.aimSpread)) * speed;
            break;
        // The same turn as Rotated, but the minus sign sends the piece back where the direction
        // came from: direction (1, 0), no turn and speed 2 give (-2, 0).
        case PieceAim::Against:
            velocity =
                Utility::RotateVector(request.direction, D::Uniform(-row.aimSpread, row.aimSpread)) * -speed;
            break;
        }
        // Negative again means the caller's speed. Where a row has -1 in both columns, as
        // SpawnGibs does, one argument drives the sideways and the upward throw, yet each is
        // varied by a draw of its own.
        const float baseVertical = row.verticalSpeed < 0.0f ? request.speed : row.verticalSpeed;
        const float verticalSpeed = D::Vary(baseVertical, row.verticalVar);
        // Kept in a local because the varied value, not the row's, is needed again for the start
        // of the fade and for afterPiece.
        const float lifetime = D::Vary(row.lifetime, row.lifetimeVar);
        System::String* sprite = nullptr;
        switch (row.spriteKind)
        {
        case PieceSprite::Fixed:
            sprite = D::Name(row.sprite);
            break;
        case PieceSprite::FamilyRandom:
            sprite = D::Numbered(row.sprite, D::Integer(row.first, row.last));
            break;
        // The number follows the loop and row.last is not read, so the caller's count decides how
        // far it runs. SpawnBreakPieces asks for 4 from first = 1 and gets 1, 2, 3 and 4.
        case PieceSprite::FamilyInOrder:
            sprite = D::Numbered(row.sprite, row.first + i);
            break;
        // Numbered in order as well, but on the prefix from the request. Three body parts take the
        // numbers 1, 2 and 3 after it.
        case PieceSprite::CallerPrefix:
            sprite = D::Numbered(request.prefix, row.first + i);
            break;
        }
        SpriteParticle* piece = D::TakeParticle(sprite);
        // Without a particle the whole burst ends, not just this piece. Those thrown earlier in
        // the loop stay, and afterPiece is not called for the rest.
        if (piece == nullptr)
            return;
        // A row with no offset, such as SpawnRecoilDrop, starts exactly at the requested position
        // and makes no random draw for it.
        const Vector2 at =
            request.position + (row.offset > 0.0f ? D::Offset(row.offset) : Vector2(0.0f, 0.0f));
        piece->set_Position(at.x, at.y);
        piece->Init(TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f), velocity, row.height, row.friction,
                    verticalSpeed, kTemplateGravity, lifetime);
        TavroEngine::Transform* transform = piece->CachedTransform();
        switch (row.turn)
        {
        case PieceTurn::Degrees:
            transform->Rotate(0.0f, 0.0f, D::Uniform(0.0f, 360.0f));
            break;
        // This goes to the same Rotate call that takes up to 360 in the Degrees case, so at most
        // 6.28319 here is a slight tilt, not a full turn.
        case PieceTurn::SmallDegrees:
            transform->Rotate(0.0f, 0.0f, D::Uniform(0.0f, 6.28319f));
            break;
        // Like Degrees, but the angle is drawn as an integer, so it has no fraction.
        case PieceTurn::Whole:
            transform->Rotate(0.0f, 0.0f, float(D::Integer(0, 359)));
            break;
        case PieceTurn::None:
            break;
        }
        piece->slideOnGround = row.slides;
        switch (row.spinKind)
        {
        case PieceSpin::Symmetric:
            piece->SetSpin(D::Uniform(-row.spinA, row.spinA));
            break;
        // The size is drawn first and the sign after it, so the spin keeps at least spinA in
        // either direction: SpawnRecoilDrop turns at 500 to 2500 either way. Symmetric draws
        // straight through zero and can leave a piece almost still.
        case PieceSpin::Signed:
        {
            const float magnitude = D::Uniform(row.spinA, row.spinB);
            piece->SetSpin(D::Integer(0, 1) == 0 ? magnitude : -magnitude);
            break;
        }
        case PieceSpin::None:
            break;
        }
        // With fadeFromEnd the lead counts back from the end of life: lifetime 3, lead 1 and
        // duration 1 start the fade at 2 and finish it at 3. Without it the lead counts from the
        // start: SpawnRecoilDrop starts at 0.05 and fades for 0.3, which fills its 0.35 lifetime
        // exactly. Change lead, duration and lifetime together.
        if (row.fadeDuration > 0.0f)
            piece->FadeOutFrom(row.fadeDuration, row.fadeFromEnd ? lifetime - row.fadeLead : row.fadeLead);
        // SpawnShrinkingShards is the row that uses this. Its shrink time equals its lifetime of
        // 0.3, and that lifetime has no variation, so the size reaches zero just as the life runs
        // out.
        if (row.shrinkDuration > 0.0f)
            piece->GrowTo(0.0f, row.shrinkDuration);
        // The callback gets the requested position, not the scattered one the piece started from,
        // along with this piece's varied lifetime.
        if (afterPiece != nullptr)
            afterPiece(request.position, lifetime);
    }
}

namespace
{
// The enum value is used directly as the row index, so the rows of kThrownPieces have to keep the
// order of the ThrownPiece values. A count below 1 is turned away before the gate is asked.
bool Admits(ThrownPiece member, int32_t count)
{
    return count >= 1 && D::Allows(kThrownPieces[member].gate);
}

// A request with neutral values: speed 0, no direction, a full circle and no prefix. Spawners
// whose row reads one of these overwrite it before ThrowPieces.
ThrowRequest At(Vector2 position, int32_t count)
{
    return ThrowRequest{position, count, 0.0f, Vector2(0.0f, 0.0f), 0.0f, 360.0f, nullptr};
}
} // namespace

void DungeonDecorator::SpawnBloodDropletsInArc(Vector2 position, int32_t count, float minAngle,
                                               float maxAngle)
{
    if (!Admits(kDropletsInArc, count))
        return;
    ThrowRequest request = At(position, count);
    request.minAngle = minAngle;
    request.maxAngle = maxAngle;
    ThrowPieces(kThrownPieces[kDropletsInArc], request);
}

// Shares the row and the gate of the arc version.
void DungeonDecorator::SpawnBloodDroplets(Vector2 position, int32_t count)
{
    SpawnBloodDropletsInArc(position, count, 0.0f, 360.0f);
}

// The pattern of several spawners below: the Spawn member looks for a live decorator and passes
// the call to its Show member, and without one the effect is dropped silently.
void DungeonDecorator::SpawnDebris(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowDebris(position);
}

void DungeonDecorator::ShowDebris(Vector2 position)
{
    // The count is drawn only when the droplets may show.
    if (Allows(kThrownPieces[kDropletsInArc].gate))
        SpawnBloodDropletsInArc(position, Integer(2, 5), 0.0f, 360.0f);
}

void DungeonDecorator::SpawnBodyParts(Vector2 position, float speed, String* prefix, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowBodyParts(position, speed, prefix, count);
}

void DungeonDecorator::SpawnBodyParts(Vector2 position, float speed, String* prefix)
{
    SpawnBodyParts(position, speed, prefix, 3);
}

// The row has -1 for both speeds, so the speed given here drives the sideways and the upward throw
// alike.
void DungeonDecorator::ShowBodyParts(Vector2 position, float speed, String* prefix, int32_t count)
{
    if (!Admits(kBodyParts, count))
        return;
    ThrowRequest request = At(position, count);
    request.speed = speed;
    request.prefix = prefix;
    ThrowPieces(kThrownPieces[kBodyParts], request);
}

void DungeonDecorator::SpawnGibs(Vector2 position, int32_t count, float minAngle, float maxAngle, float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowGibs(position, count, minAngle, maxAngle, speed);
}

// Unlike most spawners this asks Allows and tests the count later, because the mist belongs to the
// effect even when no gib is thrown. Admits at the top would lose it for a count of 0.
void DungeonDecorator::ShowGibs(Vector2 position, int32_t count, float minAngle, float maxAngle, float speed)
{
    if (!Allows(kThrownPieces[kGibs].gate))
        return;
    // The mist comes first, whatever the count.
    SpawnBloodMist(position);
    if (count < 1)
        return;
    ThrowRequest request = At(position, count);
    request.minAngle = minAngle;
    request.maxAngle = maxAngle;
    request.speed = speed;
    ThrowPieces(kThrownPieces[kGibs], request);
}

void DungeonDecorator::SpawnChunk(Vector2 position)
{
    if (Admits(kChunk, 1))
        ThrowPieces(kThrownPieces[kChunk], At(position, 1));
}

// The sound is behind the gate too, so a blocked effect is silent. The 4 matches the numbers 1 to
// 4 in the row: a larger count would ask for sprites past row.last.
void DungeonDecorator::SpawnBreakPieces(Vector2 position)
{
    if (!Allows(kThrownPieces[kBreakPieces].gate))
        return;
    GameGlobals::PlaySfxAt(D::Name(kBreakSound), position.x, position.y);
    ThrowPieces(kThrownPieces[kBreakPieces], At(position, 4));
}

void DungeonDecorator::SpawnDebrisJet(Vector2 position, Vector2 direction, int32_t count)
{
    if (!Admits(kDebrisJet, count))
        return;
    ThrowRequest request = At(position, count);
    request.direction = direction;
    ThrowPieces(kThrownPieces[kDebrisJet], request);
}

void DungeonDecorator::SpawnShards(Vector2 position, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowShards(position, count);
}

void DungeonDecorator::ShowShards(Vector2 position, int32_t count)
{
    if (Admits(kShards, count))
        ThrowPieces(kThrownPieces[kShards], At(position, count));
}

void DungeonDecorator::SpawnShrinkingShards(Vector2 position, int32_t count)
{
    if (Admits(kShrinkingShards, count))
        ThrowPieces(kThrownPieces[kShrinkingShards], At(position, count));
}

void DungeonDecorator::SpawnFleshBits(Vector2 position, int32_t count)
{
    if (Admits(kFleshBits, count))
        ThrowPieces(kThrownPieces[kFleshBits], At(position, count));
}

void DungeonDecorator::SpawnSplatterBurst(Vector2 position, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplatterBurst(position, count);
}

// The caller gives the direction of the blow and the row's Against aim turns it round, so it must
// not be reversed beforehand.
void DungeonDecorator::SpawnRecoilDrop(Vector2 position, Vector2 direction)
{
    if (!Admits(kRecoilDrop, 1))
        return;
    ThrowRequest request = At(position, 1);
    request.direction = direction;
    ThrowPieces(kThrownPieces[kRecoilDrop], request);
}

void DungeonDecorator::SpawnRubble(Vector2 position, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowRubble(position, count);
}

// The sound plays once the gate lets it through, even with a count of 0, so the count is tested
// after it.
void DungeonDecorator::ShowRubble(Vector2 position, int32_t count)
{
    if (!Allows(kThrownPieces[kRubble].gate))
        return;
    GameGlobals::PlayGroupSfxAt(D::Name(kRubbleSoundGroup), position.x, position.y);
    if (count >= 1)
        ThrowPieces(kThrownPieces[kRubble], At(position, count));
}

// The count comes last here but second in SpawnGibs. Numbers convert silently between int and
// float, so arguments in the wrong order still compile.
void DungeonDecorator::SpawnShardBurst(Vector2 position, float minAngle, float maxAngle, float speed,
                                       int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowShardBurst(position, minAngle, maxAngle, speed, count);
}

// The speed given sets the sideways throw alone, as the row has its own upward speed of 1.
void DungeonDecorator::ShowShardBurst(Vector2 position, float minAngle, float maxAngle, float speed,
                                      int32_t count)
{
    if (!Admits(kShardBurst, count))
        return;
    ThrowRequest request = At(position, count);
    request.minAngle = minAngle;
    request.maxAngle = maxAngle;
    request.speed = speed;
    ThrowPieces(kThrownPieces[kShardBurst], request);
}

} // namespace game
