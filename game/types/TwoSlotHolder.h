#pragma once
// TwoSlotHolder: the game's holder of one of two kinds of value: a first
// slot and a second one, each of its own declared type; the second, when
// set, is the value.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Type.h"

namespace game
{

class TwoSlotHolder final : public pravik::Object
{
    PRAVIK_OBJECT(TwoSlotHolder, pravik::Object)
public:
    void Ctor(System::Type* firstKind, System::Type* secondKind)
    {
        firstType = firstKind;
        secondType = secondKind;
    }

    bool HasSecond() { return second != nullptr; }
    // The second slot's value or, when it is empty, the first's.
    pravik::Object* GetValue() { return second != nullptr ? second : first; }

    System::Type* firstType;
    System::Type* secondType;
    pravik::Object* first;
    pravik::Object* second;
};

} // namespace game
