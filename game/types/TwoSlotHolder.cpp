/*
 * Registers TwoSlotHolder with its two declared types, its two value slots and the methods that
 * choose between the slots.
 */
#include "game/types/TwoSlotHolder.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{

pravik::FieldInfo kHolderFields[] = {
    PRAVIK_FIELD(TwoSlotHolder, firstType, pravik::kFieldPublic),
    PRAVIK_FIELD(TwoSlotHolder, secondType, pravik::kFieldPublic),
    PRAVIK_FIELD(TwoSlotHolder, first, pravik::kFieldPublic),
    PRAVIK_FIELD(TwoSlotHolder, second, pravik::kFieldPublic),
};
// The constructor is listed under its metadata name and takes the two slot types; it does not fill
// the slots, which are public fields.
pravik::MethodInfo kHolderMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &TwoSlotHolder::Ctor, kCtor),
    PRAVIK_METHOD(TwoSlotHolder, HasSecond, kPublicMethod),
    PRAVIK_METHOD(TwoSlotHolder, GetValue, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TwoSlotHolder, {.image = kGameImage,
                                    .name = "TwoSlotHolder",
                                    .fields = kHolderFields,
                                    .methods = kHolderMethods});

} // namespace game
