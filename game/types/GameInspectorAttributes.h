/*
 * Declares the attribute classes as plain records: public fields and one or more Ctor overloads
 * that fill them, on a shared base. The argument types choose the overload, and in the conditional
 * attribute a stored kind tells which fields count. Colour names and asset paths go through the
 * two free functions before they are stored. Classes without data come from one macro, as their
 * type is their whole message.
 */
#pragma once
// The game's inspector attributes: data classes that decorate fields of the
// game's types for the editor (section headers, notes, conditional display,
// colours, asset paths). The running game never reads them; reflection
// makes them when a member's attributes are asked for.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// The numbers are written out because the name table in the source file repeats them, and a stored
// number keeps its meaning only while they stay. A new name can take 10 without moving the others.
enum class InspectorColorName : int32_t
{
    Black = 0,
    Blue = 1,
    Cyan = 2,
    Gray = 3,
    Green = 4,
    Grey = 5,
    Magenta = 6,
    Red = 7,
    White = 8,
    Yellow = 9,
};
PRAVIK_ENUM(InspectorColorName);

// The engine colour of a colour name; any other value is clear.
TavroEngine::Color InspectorColor(InspectorColorName name);

using InspectorBase = TavroEngine::InspectorPropertyAttribute;

class SectionHeaderAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(SectionHeaderAttribute, InspectorBase)
public:
    // One above the lowest int32, -2147483648, so a single value could still sort below it.
    static constexpr int32_t kOrder = -2147483647; // before every other decorator
    void Ctor(System::String* header, int32_t first, int32_t second, InspectorColorName a,
              InspectorColorName b);
    void Ctor(System::String* header, int32_t first, int32_t second, float r1, float g1, float b1, float r2,
              float g2, float b2);
    System::String* text;
    int32_t firstValue;
    int32_t secondValue;
    TavroEngine::Color firstColor;
    TavroEngine::Color secondColor;
};

class FieldNoteAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(FieldNoteAttribute, InspectorBase)
public:
    // The kind is not kept.
    void Ctor(System::String* note, int32_t kind, int32_t drawOrder);
    System::String* text;
};

// One class for five kinds of condition on a member: the Ctor overload picks the kind and fills
// only that kind's fields.
class ShowIfAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(ShowIfAttribute, InspectorBase)
public:
    void Ctor(System::String* name);
    void Ctor(System::String* name, bool flag);
    void Ctor(System::String* name, pravik::Array<int32_t>* values);
    void Ctor(System::String* name, float low, float high);
    void Ctor(System::String* name, int32_t low, int32_t high);
    // 0 is the name only, 1 a flag, 2 a list of integers, 3 a pair of floats, 4 a pair of
    // integers. The constructors write these as literals, so a new kind needs a number not yet
    // used.
    int32_t conditionKind;
    System::String* memberName;
    bool expectedFlag;
    // Written for kind 2 only; check the kind before using the pointer.
    System::Collections::Generic::List<int32_t>* expectedValues;
    // The low and high arguments of kind 3, in that order.
    float firstFloat;
    float secondFloat;
    // The same pair for kind 4, kept apart from the floats so that large integers stay exact:
    // 16777217 has no float of its own.
    int32_t firstInteger;
    int32_t secondInteger;
    // No constructor writes it, so it does not depend on the kind.
    bool furtherFlag;
};

class ColorTagAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(ColorTagAttribute, InspectorBase)
public:
    // The highest int32, so no order can sort after it.
    static constexpr int32_t kOrder = 2147483647;
    void Ctor(InspectorColorName name);
    void Ctor(float r, float g, float b);
    TavroEngine::Color color;
};

class TypedValueAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(TypedValueAttribute, InspectorBase)
public:
    void Ctor(System::Type* type, int32_t value);
    // The type is the game's stage record.
    void Ctor(int32_t value);
    System::String* label;
    System::Type* valueType;
    int32_t integer;
};

class LinkedFieldsAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(LinkedFieldsAttribute, InspectorBase)
public:
    void Ctor(pravik::Object* a, pravik::Object* b, bool flag);
    pravik::Object* first;
    pravik::Object* second;
    bool linked;
};

class ReferenceAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(ReferenceAttribute, InspectorBase)
public:
    void Ctor(pravik::Object* target);
    pravik::Object* reference;
};

class MemberListAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(MemberListAttribute, InspectorBase)
public:
    void Ctor();
    void Ctor(System::String* name);
    void Ctor(System::String* name, pravik::Object* a);
    void Ctor(pravik::Object* a, bool flag);
    void Ctor(pravik::Object* a, bool flag, System::String* name);
    void Ctor(pravik::Object* a, bool flag, System::String* name, pravik::Object* b);
    // No overload takes or writes this field.
    pravik::Object* owner;
    System::String* text;
    pravik::Object* first;
    pravik::Object* second;
    bool flag;
};

// Paths that begin (in lower case) with it keep only what follows.
inline constexpr const char* kAssetPathPrefix = "assets/";

class AssetPathAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(AssetPathAttribute, InspectorBase)
public:
    void Ctor(System::String* assetPath, int32_t value, int32_t drawOrder);
    // Holds the result of StripAssetPath, not the argument as written.
    System::String* path;
    int32_t integer;
};

class AssetPathOptionAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(AssetPathOptionAttribute, InspectorBase)
public:
    void Ctor(System::String* assetPath, pravik::Object* target, bool flag);
    System::String* path;
    pravik::Object* reference;
    bool option;
};

class FlagPairAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(FlagPairAttribute, InspectorBase)
public:
    // The first argument goes to the second flag, the second to the first.
    void Ctor(bool a, bool b);
    // The constructor takes two flags only, so these four objects are not set by it.
    pravik::Object* refA;
    pravik::Object* refB;
    pravik::Object* refC;
    pravik::Object* refD;
    bool firstFlag;
    bool secondFlag;
};

class ValueAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(ValueAttribute, InspectorBase)
public:
    void Ctor(pravik::Object* target);
    pravik::Object* reference;
};

class NumberAttribute final : public InspectorBase
{
    PRAVIK_OBJECT(NumberAttribute, InspectorBase)
public:
    // Leaves number unwritten; the form with an argument stores it unchanged.
    void Ctor() { InspectorBase::Ctor(); }
    void Ctor(int32_t value)
    {
        InspectorBase::Ctor();
        number = value;
    }
    int32_t number;
};

// Builds an attribute class whose only content is its type. The closing semicolon is left out so
// that each use supplies it, and the macro is undefined after the last use to keep its name out of
// the including files.
#define GAME_MARKER_ATTRIBUTE(Name)                                                                          \
    class Name final : public InspectorBase                                                                  \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, InspectorBase)                                                                   \
    public:                                                                                                  \
        void Ctor() { InspectorBase::Ctor(); }                                                               \
    }
GAME_MARKER_ATTRIBUTE(MarkerAttributeA);
GAME_MARKER_ATTRIBUTE(MarkerAttributeB);
GAME_MARKER_ATTRIBUTE(MarkerAttributeC);
GAME_MARKER_ATTRIBUTE(MarkerAttributeD);
GAME_MARKER_ATTRIBUTE(MarkerAttributeE);
GAME_MARKER_ATTRIBUTE(MarkerAttributeF);
GAME_MARKER_ATTRIBUTE(MarkerAttributeG);
#undef GAME_MARKER_ATTRIBUTE

// The stored path of the asset-path attributes: the argument less the
// fixed prefix when it begins with it (in lower case).
System::String* StripAssetPath(System::String* path);

} // namespace game
