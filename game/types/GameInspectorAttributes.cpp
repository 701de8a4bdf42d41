/*
 * Fills the inspector attributes from their constructor arguments and registers them with the
 * runtime's reflection. Each Ctor runs the base constructor first and then stores what it keeps in
 * public fields; on the way InspectorColor turns colour names into engine colours and
 * StripAssetPath shortens asset paths. Nothing here acts on the stored values. The second half
 * consists of field and method tables, which the definitions at the end tie to the class names; a
 * new field or constructor needs an entry there to be listed for reflection.
 */
#include "game/types/GameInspectorAttributes.h"

#include "game/data/StageInfo.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Color;

// Maps a name to fixed RGBA components between 0 and 1, opaque for each listed name. The colour is
// worked out when an attribute is built, so the attribute keeps the colour and not the name it
// came from.
Color InspectorColor(InspectorColorName name)
{
    switch (name)
    {
    case InspectorColorName::Black:
        return Color(0.0f, 0.0f, 0.0f, 1.0f);
    case InspectorColorName::Blue:
        return Color(0.0f, 0.0f, 1.0f, 1.0f);
    case InspectorColorName::Cyan:
        return Color(0.0f, 1.0f, 1.0f, 1.0f);
    // Both spellings, 3 and 5, give the same mid grey, so the name cannot be recovered from the
    // colour.
    case InspectorColorName::Gray:
    case InspectorColorName::Grey:
        return Color(0.5f, 0.5f, 0.5f, 1.0f);
    case InspectorColorName::Green:
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    case InspectorColorName::Magenta:
        return Color(1.0f, 0.0f, 1.0f, 1.0f);
    case InspectorColorName::Red:
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    case InspectorColorName::White:
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    case InspectorColorName::Yellow:
        // This yellow is not the pure 1, 1, 0: its green is 235/255 and its blue 4/255.
        return Color(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    }
    // Reached when the number is none of the enum's, such as 10 cast to the type. The alpha of 0
    // sets the result apart from Black, which has the same RGB but an alpha of 1.
    return Color(0.0f, 0.0f, 0.0f, 0.0f);
}

// Compares on a lower-case copy but cuts the original, so the rest of the path keeps its case:
// "Assets/UI/Icon.png" loses its first 7 characters and gives "UI/Icon.png". One leading prefix
// goes and no more, so "assets/assets/a" gives "assets/a", and a path equal to the prefix gives an
// empty string. A path without the prefix comes back as the same object.
String* StripAssetPath(String* path)
{
    String* lower = pravik::NotNull(path)->ToLower();
    // The length is taken from the constant, so changing the prefix needs no other edit here; it
    // has to stay in lower case, or the comparison could not match.
    String* prefix = String::New(kAssetPathPrefix);
    // A path shorter than the prefix cannot begin with it: kept as it is.
    if (lower->get_Length() >= prefix->get_Length() &&
        String::Equals(lower->Substring(0, prefix->get_Length()), prefix))
        return path->Substring(prefix->get_Length());
    return path;
}

void SectionHeaderAttribute::Ctor(String* header, int32_t first, int32_t second, InspectorColorName a,
                                  InspectorColorName b)
{
    InspectorBase::Ctor();
    text = header;
    firstValue = first;
    secondValue = second;
    firstColor = InspectorColor(a);
    secondColor = InspectorColor(b);
    // The order is set after the base constructor has run, so the base cannot overwrite it. Both
    // forms use the same constant, which gives headers one common place among the decorators.
    set_order(kOrder);
}

// Takes each colour as red, green and blue and fixes alpha at 1, so a transparent colour cannot be
// given this way. The components are passed on as they come: 255 is not scaled down to 1.
void SectionHeaderAttribute::Ctor(String* header, int32_t first, int32_t second, float r1, float g1, float b1,
                                  float r2, float g2, float b2)
{
    InspectorBase::Ctor();
    text = header;
    firstValue = first;
    secondValue = second;
    firstColor = Color(r1, g1, b1, 1.0f);
    secondColor = Color(r2, g2, b2, 1.0f);
    set_order(kOrder);
}

// The middle argument is unnamed and dropped, yet it belongs to the signature that the method
// table exposes, so a caller still passes three arguments.
void FieldNoteAttribute::Ctor(String* note, int32_t, int32_t drawOrder)
{
    InspectorBase::Ctor();
    text = note;
    set_order(drawOrder);
}

// The five forms differ in conditionKind, which records which of the fields hold the condition.
// Kind 0 gives only the member name. A form writes no field that belongs to another kind, so a
// reader has to look at conditionKind before the rest.
void ShowIfAttribute::Ctor(String* name)
{
    InspectorBase::Ctor();
    conditionKind = 0;
    memberName = name;
}

void ShowIfAttribute::Ctor(String* name, bool flag)
{
    InspectorBase::Ctor();
    conditionKind = 1;
    memberName = name;
    expectedFlag = flag;
}

// Kind 2 copies the numbers into a new list of its own, so later changes to the array do not reach
// the attribute. Order and duplicates are kept: 3, 1, 3 gives a list of three. An empty array
// gives an empty list, not null.
void ShowIfAttribute::Ctor(String* name, pravik::Array<int32_t>* values)
{
    InspectorBase::Ctor();
    conditionKind = 2;
    memberName = name;
    expectedValues = pravik::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t value : *pravik::NotNull(values))
        expectedValues->Add(value);
}

// Kind 3 keeps two floats in the order given; nothing here swaps them when low is above high.
void ShowIfAttribute::Ctor(String* name, float low, float high)
{
    InspectorBase::Ctor();
    conditionKind = 3;
    memberName = name;
    firstFloat = low;
    secondFloat = high;
}

// Kind 4 is the integer twin of kind 3 and has fields of its own. The argument types choose
// between them: 1 and 5 arrive here, 1.0f and 5.0f in the form above.
void ShowIfAttribute::Ctor(String* name, int32_t low, int32_t high)
{
    InspectorBase::Ctor();
    conditionKind = 4;
    memberName = name;
    firstInteger = low;
    secondInteger = high;
}

// Keeps the resolved colour and puts the attribute at kOrder, the opposite end of the range from a
// section header.
void ColorTagAttribute::Ctor(InspectorColorName name)
{
    InspectorBase::Ctor();
    color = InspectorColor(name);
    set_order(kOrder);
}

// Gives an opaque colour from its components. The order stays as the base constructor leaves it,
// so kOrder applies to the form by name only.
void ColorTagAttribute::Ctor(float r, float g, float b)
{
    InspectorBase::Ctor();
    color = Color(r, g, b, 1.0f);
}

void TypedValueAttribute::Ctor(System::Type* type, int32_t value)
{
    InspectorBase::Ctor();
    valueType = type;
    integer = value;
}

// Shorthand for the form above with the type fixed to StageInfo: passing 4 equals passing
// StageInfo's type and 4.
void TypedValueAttribute::Ctor(int32_t value)
{
    InspectorBase::Ctor();
    valueType = System::Type::Of<StageInfo>();
    integer = value;
}

void LinkedFieldsAttribute::Ctor(pravik::Object* a, pravik::Object* b, bool flag)
{
    InspectorBase::Ctor();
    first = a;
    second = b;
    linked = flag;
}

void ReferenceAttribute::Ctor(pravik::Object* target)
{
    InspectorBase::Ctor();
    reference = target;
}

// Without arguments text becomes the empty string, whereas the form that takes just an object and
// a flag does not write text at all.
void MemberListAttribute::Ctor()
{
    InspectorBase::Ctor();
    text = String::Empty();
}

void MemberListAttribute::Ctor(String* name)
{
    InspectorBase::Ctor();
    text = name;
}

void MemberListAttribute::Ctor(String* name, pravik::Object* a)
{
    InspectorBase::Ctor();
    text = name;
    first = a;
}

void MemberListAttribute::Ctor(pravik::Object* a, bool on)
{
    InspectorBase::Ctor();
    first = a;
    flag = on;
}

void MemberListAttribute::Ctor(pravik::Object* a, bool on, String* name)
{
    InspectorBase::Ctor();
    first = a;
    flag = on;
    text = name;
}

// The fullest form and the only one that writes second. None of the forms writes owner, so a
// reader cannot expect it to be filled by construction.
void MemberListAttribute::Ctor(pravik::Object* a, bool on, String* name, pravik::Object* b)
{
    InspectorBase::Ctor();
    first = a;
    flag = on;
    text = name;
    second = b;
}

// Stores the path without its leading prefix, so "Assets/Maps/a" is kept as "Maps/a" and the
// argument cannot be read back in full.
void AssetPathAttribute::Ctor(String* assetPath, int32_t value, int32_t drawOrder)
{
    InspectorBase::Ctor();
    path = StripAssetPath(assetPath);
    integer = value;
    set_order(drawOrder);
}

// Treats the path as AssetPathAttribute does but sets no order of its own, and keeps the target by
// pointer.
void AssetPathOptionAttribute::Ctor(String* assetPath, pravik::Object* target, bool flag)
{
    InspectorBase::Ctor();
    path = StripAssetPath(assetPath);
    reference = target;
    option = flag;
}

// With true and false, secondFlag becomes true and firstFlag false; uncrossing the assignments
// would turn round the meaning of each existing use. The four object fields are left alone.
void FlagPairAttribute::Ctor(bool a, bool b)
{
    InspectorBase::Ctor();
    secondFlag = a;
    firstFlag = b;
}

void ValueAttribute::Ctor(pravik::Object* target)
{
    InspectorBase::Ctor();
    reference = target;
}

namespace
{

// Names and numbers have to match the enum in the header by hand, as nothing derives one from the
// other. Gray and Grey are separate entries although they show the same colour.
const pravik::EnumValue kColorNames[] = {{"Black", 0}, {"Blue", 1},  {"Cyan", 2},    {"Gray", 3},
                                         {"Green", 4}, {"Grey", 5},  {"Magenta", 6}, {"Red", 7},
                                         {"White", 8}, {"Yellow", 9}};

pravik::FieldInfo kSectionFields[] = {
    PRAVIK_FIELD(SectionHeaderAttribute, text, pravik::kFieldPublic),
    PRAVIK_FIELD(SectionHeaderAttribute, firstValue, pravik::kFieldPublic),
    PRAVIK_FIELD(SectionHeaderAttribute, secondValue, pravik::kFieldPublic),
    PRAVIK_FIELD(SectionHeaderAttribute, firstColor, pravik::kFieldPublic),
    PRAVIK_FIELD(SectionHeaderAttribute, secondColor, pravik::kFieldPublic),
};
// Each cast names one Ctor signature, since the address of an overloaded method is ambiguous
// without it. Both entries carry the name .ctor, the .NET name for a constructor, and are told
// apart by their parameters.
pravik::MethodInfo kSectionMethods[] = {
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (SectionHeaderAttribute::*)(String*, int32_t, int32_t, InspectorColorName,
                                                     InspectorColorName)>(&SectionHeaderAttribute::Ctor),
        kCtor),
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (SectionHeaderAttribute::*)(String*, int32_t, int32_t, float, float, float, float,
                                                     float, float)>(&SectionHeaderAttribute::Ctor),
        kCtor),
};
pravik::FieldInfo kNoteFields[] = {PRAVIK_FIELD(FieldNoteAttribute, text, pravik::kFieldPublic)};
pravik::MethodInfo kNoteMethods[] = {PRAVIK_METHOD_AS(".ctor", &FieldNoteAttribute::Ctor, kCtor)};
// furtherFlag is listed although no Ctor here writes it, so its presence in the table does not
// mean that it was given.
pravik::FieldInfo kShowIfFields[] = {
    PRAVIK_FIELD(ShowIfAttribute, conditionKind, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, memberName, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, expectedFlag, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, expectedValues, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, firstFloat, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, secondFloat, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, firstInteger, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, secondInteger, pravik::kFieldPublic),
    PRAVIK_FIELD(ShowIfAttribute, furtherFlag, pravik::kFieldPublic),
};
pravik::MethodInfo kShowIfMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (ShowIfAttribute::*)(String*)>(&ShowIfAttribute::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (ShowIfAttribute::*)(String*, bool)>(&ShowIfAttribute::Ctor),
                     kCtor),
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (ShowIfAttribute::*)(String*, pravik::Array<int32_t>*)>(&ShowIfAttribute::Ctor),
        kCtor),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ShowIfAttribute::*)(String*, float, float)>(&ShowIfAttribute::Ctor),
                     kCtor),
    PRAVIK_METHOD_AS(
        ".ctor", static_cast<void (ShowIfAttribute::*)(String*, int32_t, int32_t)>(&ShowIfAttribute::Ctor),
        kCtor),
};
pravik::FieldInfo kColorTagFields[] = {PRAVIK_FIELD(ColorTagAttribute, color, pravik::kFieldPublic)};
pravik::MethodInfo kColorTagMethods[] = {
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ColorTagAttribute::*)(InspectorColorName)>(&ColorTagAttribute::Ctor),
                     kCtor),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ColorTagAttribute::*)(float, float, float)>(&ColorTagAttribute::Ctor),
                     kCtor),
};
// label is exposed along with the two fields that the constructors fill; neither constructor takes
// it.
pravik::FieldInfo kTypedFields[] = {
    PRAVIK_FIELD(TypedValueAttribute, label, pravik::kFieldPublic),
    PRAVIK_FIELD(TypedValueAttribute, valueType, pravik::kFieldPublic),
    PRAVIK_FIELD(TypedValueAttribute, integer, pravik::kFieldPublic),
};
pravik::MethodInfo kTypedMethods[] = {
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (TypedValueAttribute::*)(System::Type*, int32_t)>(&TypedValueAttribute::Ctor),
        kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (TypedValueAttribute::*)(int32_t)>(&TypedValueAttribute::Ctor),
                     kCtor),
};
pravik::FieldInfo kLinkedFields[] = {
    PRAVIK_FIELD(LinkedFieldsAttribute, first, pravik::kFieldPublic),
    PRAVIK_FIELD(LinkedFieldsAttribute, second, pravik::kFieldPublic),
    PRAVIK_FIELD(LinkedFieldsAttribute, linked, pravik::kFieldPublic),
};
pravik::MethodInfo kLinkedMethods[] = {PRAVIK_METHOD_AS(".ctor", &LinkedFieldsAttribute::Ctor, kCtor)};
pravik::FieldInfo kReferenceFields[] = {PRAVIK_FIELD(ReferenceAttribute, reference, pravik::kFieldPublic)};
pravik::MethodInfo kReferenceMethods[] = {PRAVIK_METHOD_AS(".ctor", &ReferenceAttribute::Ctor, kCtor)};
pravik::FieldInfo kMemberListFields[] = {
    PRAVIK_FIELD(MemberListAttribute, owner, pravik::kFieldPublic),
    PRAVIK_FIELD(MemberListAttribute, text, pravik::kFieldPublic),
    PRAVIK_FIELD(MemberListAttribute, first, pravik::kFieldPublic),
    PRAVIK_FIELD(MemberListAttribute, second, pravik::kFieldPublic),
    PRAVIK_FIELD(MemberListAttribute, flag, pravik::kFieldPublic),
};
using MemberList = MemberListAttribute;
// The six entries match the header's six overloads, from no argument to four. A changed signature
// there has to change here too, or the cast no longer compiles.
pravik::MethodInfo kMemberListMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (MemberList::*)()>(&MemberList::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (MemberList::*)(String*)>(&MemberList::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (MemberList::*)(String*, pravik::Object*)>(&MemberList::Ctor),
                     kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (MemberList::*)(pravik::Object*, bool)>(&MemberList::Ctor),
                     kCtor),
    PRAVIK_METHOD_AS(
        ".ctor", static_cast<void (MemberList::*)(pravik::Object*, bool, String*)>(&MemberList::Ctor), kCtor),
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (MemberList::*)(pravik::Object*, bool, String*, pravik::Object*)>(&MemberList::Ctor),
        kCtor),
};
pravik::FieldInfo kAssetPathFields[] = {
    PRAVIK_FIELD(AssetPathAttribute, path, pravik::kFieldPublic),
    PRAVIK_FIELD(AssetPathAttribute, integer, pravik::kFieldPublic),
};
pravik::MethodInfo kAssetPathMethods[] = {PRAVIK_METHOD_AS(".ctor", &AssetPathAttribute::Ctor, kCtor)};
pravik::FieldInfo kAssetOptionFields[] = {
    PRAVIK_FIELD(AssetPathOptionAttribute, path, pravik::kFieldPublic),
    PRAVIK_FIELD(AssetPathOptionAttribute, reference, pravik::kFieldPublic),
    PRAVIK_FIELD(AssetPathOptionAttribute, option, pravik::kFieldPublic),
};
pravik::MethodInfo kAssetOptionMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &AssetPathOptionAttribute::Ctor, kCtor)};
// The four object fields are exposed even though the constructor writes only the two flags.
pravik::FieldInfo kFlagPairFields[] = {
    PRAVIK_FIELD(FlagPairAttribute, refA, pravik::kFieldPublic),
    PRAVIK_FIELD(FlagPairAttribute, refB, pravik::kFieldPublic),
    PRAVIK_FIELD(FlagPairAttribute, refC, pravik::kFieldPublic),
    PRAVIK_FIELD(FlagPairAttribute, refD, pravik::kFieldPublic),
    PRAVIK_FIELD(FlagPairAttribute, firstFlag, pravik::kFieldPublic),
    PRAVIK_FIELD(FlagPairAttribute, secondFlag, pravik::kFieldPublic),
};
pravik::MethodInfo kFlagPairMethods[] = {PRAVIK_METHOD_AS(".ctor", &FlagPairAttribute::Ctor, kCtor)};
pravik::FieldInfo kValueFields[] = {PRAVIK_FIELD(ValueAttribute, reference, pravik::kFieldPublic)};
pravik::MethodInfo kValueMethods[] = {PRAVIK_METHOD_AS(".ctor", &ValueAttribute::Ctor, kCtor)};
pravik::FieldInfo kNumberFields[] = {PRAVIK_FIELD(NumberAttribute, number, pravik::kFieldPublic)};
pravik::MethodInfo kNumberMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (NumberAttribute::*)()>(&NumberAttribute::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (NumberAttribute::*)(int32_t)>(&NumberAttribute::Ctor), kCtor),
};
} // namespace

PRAVIK_DEFINE_ENUM(InspectorColorName,
                   {.image = kGameImage, .name = "InspectorColorName", .enumValues = kColorNames});
PRAVIK_DEFINE_CLASS(SectionHeaderAttribute, {.image = kGameImage,
                                             .name = "SectionHeaderAttribute",
                                             .fields = kSectionFields,
                                             .methods = kSectionMethods});
PRAVIK_DEFINE_CLASS(FieldNoteAttribute, {.image = kGameImage,
                                         .name = "FieldNoteAttribute",
                                         .fields = kNoteFields,
                                         .methods = kNoteMethods});
PRAVIK_DEFINE_CLASS(ShowIfAttribute, {.image = kGameImage,
                                      .name = "ShowIfAttribute",
                                      .fields = kShowIfFields,
                                      .methods = kShowIfMethods});
PRAVIK_DEFINE_CLASS(ColorTagAttribute, {.image = kGameImage,
                                        .name = "ColorTagAttribute",
                                        .fields = kColorTagFields,
                                        .methods = kColorTagMethods});
PRAVIK_DEFINE_CLASS(TypedValueAttribute, {.image = kGameImage,
                                          .name = "TypedValueAttribute",
                                          .fields = kTypedFields,
                                          .methods = kTypedMethods});
PRAVIK_DEFINE_CLASS(LinkedFieldsAttribute, {.image = kGameImage,
                                            .name = "LinkedFieldsAttribute",
                                            .fields = kLinkedFields,
                                            .methods = kLinkedMethods});
PRAVIK_DEFINE_CLASS(ReferenceAttribute, {.image = kGameImage,
                                         .name = "ReferenceAttribute",
                                         .fields = kReferenceFields,
                                         .methods = kReferenceMethods});
PRAVIK_DEFINE_CLASS(MemberListAttribute, {.image = kGameImage,
                                          .name = "MemberListAttribute",
                                          .fields = kMemberListFields,
                                          .methods = kMemberListMethods});
PRAVIK_DEFINE_CLASS(AssetPathAttribute, {.image = kGameImage,
                                         .name = "AssetPathAttribute",
                                         .fields = kAssetPathFields,
                                         .methods = kAssetPathMethods});
PRAVIK_DEFINE_CLASS(AssetPathOptionAttribute, {.image = kGameImage,
                                               .name = "AssetPathOptionAttribute",
                                               .fields = kAssetOptionFields,
                                               .methods = kAssetOptionMethods});
PRAVIK_DEFINE_CLASS(FlagPairAttribute, {.image = kGameImage,
                                        .name = "FlagPairAttribute",
                                        .fields = kFlagPairFields,
                                        .methods = kFlagPairMethods});
PRAVIK_DEFINE_CLASS(ValueAttribute, {.image = kGameImage,
                                     .name = "ValueAttribute",
                                     .fields = kValueFields,
                                     .methods = kValueMethods});
PRAVIK_DEFINE_CLASS(NumberAttribute, {.image = kGameImage,
                                      .name = "NumberAttribute",
                                      .fields = kNumberFields,
                                      .methods = kNumberMethods});
// The markers carry no data, so they register with an image and a name alone; no field or method
// table stands behind them.
PRAVIK_DEFINE_CLASS(MarkerAttributeA, {.image = kGameImage, .name = "MarkerAttributeA"});
PRAVIK_DEFINE_CLASS(MarkerAttributeB, {.image = kGameImage, .name = "MarkerAttributeB"});
PRAVIK_DEFINE_CLASS(MarkerAttributeC, {.image = kGameImage, .name = "MarkerAttributeC"});
PRAVIK_DEFINE_CLASS(MarkerAttributeD, {.image = kGameImage, .name = "MarkerAttributeD"});
PRAVIK_DEFINE_CLASS(MarkerAttributeE, {.image = kGameImage, .name = "MarkerAttributeE"});
PRAVIK_DEFINE_CLASS(MarkerAttributeF, {.image = kGameImage, .name = "MarkerAttributeF"});
PRAVIK_DEFINE_CLASS(MarkerAttributeG, {.image = kGameImage, .name = "MarkerAttributeG"});

} // namespace game
