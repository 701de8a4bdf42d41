#pragma once
// KeyBindingSet: the keyboard keys of the game's actions, by binding kind 0
// to 13. Kinds 0 to 6 take several keys (an array each), kinds 7 to 13 one.
// The options keep the current set as the JSON text ToJson writes and
// FromJson reads: one member per kind, in kind order.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

class KeyBindingSet final : public pravik::Object
{
    PRAVIK_OBJECT(KeyBindingSet, pravik::Object)
public:
    static constexpr int32_t kKindCount = 14;
    static constexpr int32_t kFirstSingleKind = 7;

    // The default keys.
    void Ctor();

    // An index past a multi-key kind's array raises the index error; a
    // single-key kind ignores it; a kind outside 0..13 answers 0.
    int32_t GetKey(int32_t kind, int32_t index);
    // The same addressing; a kind outside 0..13 changes nothing.
    void SetKey(int32_t kind, int32_t index, int32_t keyCode);
    bool IsBound(int32_t keyCode);
    // A set of its own arrays with this one's keys.
    KeyBindingSet* Clone();

    System::String* ToJson();
    // The set of the text, or null with the fault logged when the text is
    // not the JSON of a set or a kind lacks keys.
    static KeyBindingSet* FromJson(System::String* text);

    pravik::Array<int32_t>* keys0;
    pravik::Array<int32_t>* keys1;
    pravik::Array<int32_t>* keys2;
    pravik::Array<int32_t>* keys3;
    pravik::Array<int32_t>* keys4;
    pravik::Array<int32_t>* keys5;
    pravik::Array<int32_t>* keys6;
    int32_t key7;
    int32_t key8;
    int32_t key9;
    int32_t key10;
    int32_t key11;
    int32_t key12;
    int32_t key13;

private:
    pravik::Array<int32_t>*& Keys(int32_t kind);
    int32_t& Single(int32_t kind);
};

} // namespace game
