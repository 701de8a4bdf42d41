/*
 * Counts a pit's sacrifices down from the capacity in its level entry and reacts when the count
 * reaches zero. SetRemaining is the one place the count changes, so marker and effect stay in step
 * with it; the constructor, Sacrifice and Refill all go through it. Gold and hidden-stage pits
 * call the flow manager there, while others show their marker.
 */
#include "game/board/SacrificialPit.h"

#include "game/board/FieldManager.h"
#include "game/data/LevelLayout.h"
#include "game/flow/GameFlowManager.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"

namespace game
{

// SetRemaining must come last: it reads the effect from entry and shows or hides marker. Without a
// field manager the pit keeps position (0, 0) and gets no marker from here.
void SacrificialPit::Ctor(SacrificialPitInfo* pitEntry, int32_t pitIndex)
{
    active = true;
    position = TavroEngine::Vector2(0.0f, 0.0f);
    index = pitIndex;
    entry = pravik::NotNull(pitEntry);
    FieldManager* field = FieldManager::Instance;
    if (TavroEngine::Object::op_Implicit(field))
    {
        position = field->GetAreaPosition(entry->left, entry->top, entry->right, entry->bottom);
        marker = field->MakePitMarker(entry);
    }
    SetRemaining(entry->sacrificeCount);
}

int32_t SacrificialPit::get_EffectType()
{
    return entry->effectID;
}

int32_t SacrificialPit::get_Capacity()
{
    return entry->sacrificeCount;
}

void SacrificialPit::ShowMarker(bool shown)
{
    if (TavroEngine::Object::op_Implicit(marker))
        marker->SetActive(shown);
}

void SacrificialPit::SetRemaining(int32_t value)
{
    remaining = value;
    const int32_t effect = get_EffectType();
    // These two effects keep the marker hidden at any count. The flow manager is told which pit
    // filled by index, so that must match the pit's place in the manager's list.
    if (effect == kHiddenStageEffect || effect == kGoldEffect)
    {
        ShowMarker(false);
        // While the constructor runs the pit is not in the manager's list
        // yet, so a pit that starts full finds nothing to fire.
        if (remaining == 0 && TavroEngine::Object::op_Implicit(GameFlowManager::Instance))
            GameFlowManager::Instance->TriggerPit(index);
    }
    else
    {
        // Shown only at exactly zero, so the refill of a pit with a positive capacity hides it
        // again.
        ShowMarker(remaining == 0);
    }
}

// Refused when the pit is closed or already full, so the count is not taken below zero here. A
// strike pit with 1 remaining goes to 0, shows its marker and returns true; with 3 remaining it
// goes to 2 and returns false.
bool SacrificialPit::Sacrifice()
{
    if (!active || remaining <= 0)
        return false;
    SetRemaining(remaining - 1);
    return remaining < 1;
}

// Does nothing until the pit has filled. A pit that does not repeat gets its count back too, but
// active turns false and Sacrifice then refuses everything.
void SacrificialPit::Refill()
{
    if (remaining > 0)
        return;
    SetRemaining(entry->sacrificeCount);
    if (!entry->isRepeatable)
        active = false;
}

namespace
{
pravik::FieldInfo kSacrificialPitFields[] = {
    PRAVIK_FIELD(SacrificialPit, index, pravik::kFieldPublic),
    PRAVIK_FIELD(SacrificialPit, remaining, pravik::kFieldPublic),
    PRAVIK_FIELD(SacrificialPit, entry, pravik::kFieldPublic),
    PRAVIK_FIELD(SacrificialPit, active, pravik::kFieldPublic),
    PRAVIK_FIELD(SacrificialPit, marker, pravik::kFieldPublic),
    PRAVIK_FIELD(SacrificialPit, position, pravik::kFieldPublic),
};
// get_IsEmpty speaks of the sacrifices still wanted: it is true when none remain, which is when
// the pit is full.
pravik::MethodInfo kSacrificialPitMethods[] = {
    PRAVIK_METHOD(SacrificialPit, SetRemaining, kPublicMethod),
    PRAVIK_METHOD(SacrificialPit, Sacrifice, kPublicMethod),
    PRAVIK_METHOD(SacrificialPit, Refill, kPublicMethod),
    PRAVIK_METHOD(SacrificialPit, get_IsActive, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_IsEmpty, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_EffectType, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_Capacity, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_Remaining, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_Position, kAccessorMethod),
    PRAVIK_METHOD(SacrificialPit, get_Marker, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SacrificialPit, {.image = kGameImage,
                                     .name = "SacrificialPit",
                                     .fields = kSacrificialPitFields,
                                     .methods = kSacrificialPitMethods});

} // namespace game
