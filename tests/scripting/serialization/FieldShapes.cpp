/*
 * Describes a set of test types to the scripting runtime by hand, so that code working through
 * reflection can find their fields, methods, enum values and attributes. The tables in the unnamed
 * namespace come first and the PRAVIK_DEFINE macros below tie each one to its type, together with
 * an image, a namespace, a name and, where needed, flags and interfaces. A member reaches
 * reflection through its table entry, so a change to a type has to be repeated in its table. Most
 * shapes are plain data; StandInStyle also owns a native object, and LayoutOld and LayoutNew
 * belong together as two layouts of similar data.
 */
#include "tests/scripting/serialization/FieldShapes.h"

#include "managed/engine/core/Attributes.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingTypes.h"

namespace FieldShapes
{

// Storage for the static member that Filtered's table lists through the static form of the field
// macro.
int32_t Filtered::s_Static = 0;

// Registered as the class's constructor in kStyleMethods. It gives the instance a native GUIStyle
// of its own and keeps the raw pointer in m_Ptr; an instance made without running it gets no
// native style from here.
void StandInStyle::Ctor()
{
    // Left to the collector's finaliser in the real module; tests keep few styles.
    m_Ptr.m_value = TavroNew<::GUIStyle>(kMemScriptingNativeRuntime);
}

// Answers the question for the GUI style class with StandInStyle, converted to the runtime's class
// pointer, so the styles in these shapes are treated as that class.
ScriptingClassPtr StandInGUIModule::GetGUIStyleClass()
{
    return FromPravik(pravik::ClassOf<StandInStyle>());
}

namespace
{
// The image name shared by all types defined here.
constexpr const char* kImage = "Tests.dll";
constexpr uint16_t kPublic = pravik::kFieldPublic;
// Given to the types that are meant to be stored inside others, such as Point, Inner and
// StandInStyle. Containers such as Primitives and Nested are defined without it.
constexpr uint32_t kSerializableClass = pravik::kTypePublic | pravik::kTypeSerializable;
// The callbacks are marked virtual as well as public because they implement an interface.
constexpr uint16_t kInterfaceMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
// Used by Inner and Nested. A type that lists this interface also needs both callbacks in its
// method table, as those two have.
const pravik::ClassGetter kReceiver[] = {&pravik::ClassOf<TavroEngine::ISerializationCallbackReceiver>};
const pravik::AttributeDecl kSerializeField[] = {PRAVIK_ATTRIBUTE(TavroEngine::SerializeField)};
// The string must match the field name in LayoutOld exactly, since it is what links m_NewName back
// to the older field.
const pravik::AttributeDecl kFormerlyOldName[] = {PRAVIK_ATTRIBUTE(
    TavroEngine::Serialization::FormerlySerializedAsAttribute, System::String::New("m_OldName"))};

// Only 0 and 1 are named, so any other number is a Mood value without a name.
const pravik::EnumValue kMoodNames[] = {{"Calm", 0}, {"Angry", 1}};
const pravik::EnumValue kRankNames[] = {{"Low", 0}, {"High", 1}};
const pravik::EnumValue kWideNames[] = {{"Narrow", 0}};

pravik::FieldInfo kPointFields[] = {PRAVIK_FIELD(Point, x, kPublic), PRAVIK_FIELD(Point, y, kPublic)};
// The last two fields are private and carry no attribute, in contrast to the three public ones:
// they are visible to reflection but differ in access.
pravik::FieldInfo kInnerFields[] = {
    PRAVIK_FIELD(Inner, m_Value, kPublic),
    PRAVIK_FIELD(Inner, m_Label, kPublic),
    PRAVIK_FIELD(Inner, m_Point, kPublic),
    PRAVIK_FIELD(Inner, m_Before, pravik::kFieldPrivate),
    PRAVIK_FIELD(Inner, m_After, pravik::kFieldPrivate),
};
// The two callbacks that go with kReceiver in Inner's definition.
pravik::MethodInfo kInnerMethods[] = {
    PRAVIK_METHOD(Inner, OnBeforeSerialize, kInterfaceMethod),
    PRAVIK_METHOD(Inner, OnAfterDeserialize, kInterfaceMethod),
};
// Scalars, a text and the three enums. The enums have different underlying types, so this one
// class covers enum fields of one, two and four bytes.
pravik::FieldInfo kPrimitiveFields[] = {
    PRAVIK_FIELD(Primitives, m_Flag, kPublic),   PRAVIK_FIELD(Primitives, m_Other, kPublic),
    PRAVIK_FIELD(Primitives, m_Letter, kPublic), PRAVIK_FIELD(Primitives, m_Small, kPublic),
    PRAVIK_FIELD(Primitives, m_Byte, kPublic),   PRAVIK_FIELD(Primitives, m_Short, kPublic),
    PRAVIK_FIELD(Primitives, m_UShort, kPublic), PRAVIK_FIELD(Primitives, m_Int, kPublic),
    PRAVIK_FIELD(Primitives, m_UInt, kPublic),   PRAVIK_FIELD(Primitives, m_Long, kPublic),
    PRAVIK_FIELD(Primitives, m_ULong, kPublic),  PRAVIK_FIELD(Primitives, m_Float, kPublic),
    PRAVIK_FIELD(Primitives, m_Double, kPublic), PRAVIK_FIELD(Primitives, m_Text, kPublic),
    PRAVIK_FIELD(Primitives, m_Mood, kPublic),   PRAVIK_FIELD(Primitives, m_Rank, kPublic),
    PRAVIK_FIELD(Primitives, m_Wide, kPublic),
};
pravik::FieldInfo kValueFields[] = {
    PRAVIK_FIELD(Values, m_V2, kPublic),       PRAVIK_FIELD(Values, m_V3, kPublic),
    PRAVIK_FIELD(Values, m_V4, kPublic),       PRAVIK_FIELD(Values, m_Rect, kPublic),
    PRAVIK_FIELD(Values, m_Rotation, kPublic), PRAVIK_FIELD(Values, m_Matrix, kPublic),
    PRAVIK_FIELD(Values, m_Bounds, kPublic),   PRAVIK_FIELD(Values, m_Color, kPublic),
    PRAVIK_FIELD(Values, m_Color32, kPublic),  PRAVIK_FIELD(Values, m_Mask, kPublic),
};
pravik::FieldInfo kHandleFields[] = {
    PRAVIK_FIELD(Handles, m_Curve, kPublic),
    PRAVIK_FIELD(Handles, m_Gradient, kPublic),
    PRAVIK_FIELD(Handles, m_Offset, kPublic),
};
// Holds other shapes by field and has the same callback pair as Inner, so both an outer object and
// one inside it can receive the callbacks.
pravik::FieldInfo kNestedFields[] = {
    PRAVIK_FIELD(Nested, m_Point, kPublic),
    PRAVIK_FIELD(Nested, m_Inner, kPublic),
    PRAVIK_FIELD(Nested, m_Target, kPublic),
    PRAVIK_FIELD(Nested, m_Before, pravik::kFieldPrivate),
    PRAVIK_FIELD(Nested, m_After, pravik::kFieldPrivate),
};
pravik::MethodInfo kNestedMethods[] = {
    PRAVIK_METHOD(Nested, OnBeforeSerialize, kInterfaceMethod),
    PRAVIK_METHOD(Nested, OnAfterDeserialize, kInterfaceMethod),
};
// The array counterpart of the shapes above. m_Jagged sits among the ordinary arrays, so code that
// walks this table has to cope with it and still handle m_Targets after it.
pravik::FieldInfo kArrayFields[] = {
    PRAVIK_FIELD(Arrays, m_Flags, kPublic),     PRAVIK_FIELD(Arrays, m_Shorts, kPublic),
    PRAVIK_FIELD(Arrays, m_Ints, kPublic),      PRAVIK_FIELD(Arrays, m_Doubles, kPublic),
    PRAVIK_FIELD(Arrays, m_Names, kPublic),     PRAVIK_FIELD(Arrays, m_Points, kPublic),
    PRAVIK_FIELD(Arrays, m_Matrices, kPublic),  PRAVIK_FIELD(Arrays, m_Moods, kPublic),
    PRAVIK_FIELD(Arrays, m_Tags, kPublic),      PRAVIK_FIELD(Arrays, m_Scores, kPublic),
    PRAVIK_FIELD(Arrays, m_Inners, kPublic),    PRAVIK_FIELD(Arrays, m_Structs, kPublic),
    PRAVIK_FIELD(Arrays, m_Gradients, kPublic), PRAVIK_FIELD(Arrays, m_Curves, kPublic),
    PRAVIK_FIELD(Arrays, m_Offsets, kPublic),   PRAVIK_FIELD(Arrays, m_Jagged, kPublic),
    PRAVIK_FIELD(Arrays, m_Targets, kPublic),
};
// One public and one private field. Filtered's own table does not repeat them.
pravik::FieldInfo kFilterBaseFields[] = {
    PRAVIK_FIELD(FilterBase, m_BasePublic, kPublic),
    PRAVIK_FIELD(FilterBase, m_BasePrivate, pravik::kFieldPrivate),
};
// The entries differ in the property a field filter looks at: static, read-only, marked as not
// serialized, private, or private with SerializeField. m_Private and m_Marked have the same
// access, so the attribute is what separates them. The dotted entry is written out by hand because
// "m_Dotted.value" is not a C++ member name; its offset is the class's field base plus the offset
// of m_Dotted. The plain m_Public comes last, after all the special cases.
pravik::FieldInfo kFilteredFields[] = {
    PRAVIK_STATIC_FIELD(Filtered, s_Static, kPublic),
    PRAVIK_FIELD(Filtered, m_ReadOnly, kPublic | pravik::kFieldInitOnly),
    PRAVIK_FIELD(Filtered, m_NotSerialized, kPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(Filtered, m_Private, pravik::kFieldPrivate),
    PRAVIK_FIELD_ATTR(Filtered, m_Marked, pravik::kFieldPrivate, kSerializeField),
    PRAVIK_FIELD(Filtered, m_Event, kPublic),
    PRAVIK_FIELD(Filtered, m_Self, kPublic),
    {"m_Dotted.value", &pravik::TypeOf<int32_t>,
     static_cast<uint32_t>(pravik::kFieldBase<Filtered> + offsetof(Filtered, m_Dotted)), kPublic, nullptr},
    PRAVIK_FIELD(Filtered, m_Public, kPublic),
};
// LinkA and LinkB have tables of the same shape, a next link and a depth, and both are
// serializable. Chain holds the head from which the links are followed.
pravik::FieldInfo kLinkAFields[] = {PRAVIK_FIELD(LinkA, m_Next, kPublic),
                                    PRAVIK_FIELD(LinkA, m_Depth, kPublic)};
pravik::FieldInfo kLinkBFields[] = {PRAVIK_FIELD(LinkB, m_Next, kPublic),
                                    PRAVIK_FIELD(LinkB, m_Depth, kPublic)};
pravik::FieldInfo kChainFields[] = {PRAVIK_FIELD(Chain, m_Head, kPublic)};
// The older of two layouts. Thirteen of its fifteen names return in LayoutNew; m_Removed does not,
// and m_OldName returns only through the attribute on m_NewName.
pravik::FieldInfo kLayoutOldFields[] = {
    PRAVIK_FIELD(LayoutOld, m_Kept, kPublic),     PRAVIK_FIELD(LayoutOld, m_Removed, kPublic),
    PRAVIK_FIELD(LayoutOld, m_OldName, kPublic),  PRAVIK_FIELD(LayoutOld, m_Ratio, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Label, kPublic),    PRAVIK_FIELD(LayoutOld, m_Count, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Word, kPublic),     PRAVIK_FIELD(LayoutOld, m_Big, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Position, kPublic), PRAVIK_FIELD(LayoutOld, m_Values, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Wide, kPublic),     PRAVIK_FIELD(LayoutOld, m_Inner, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Inners, kPublic),   PRAVIK_FIELD(LayoutOld, m_Mask, kPublic),
    PRAVIK_FIELD(LayoutOld, m_Tint, kPublic),
};
// The newer layout has seventeen fields: thirteen names shared with LayoutOld, the renamed
// m_NewName, and three with no counterpart there, m_Added, m_Missing and m_MissingArray. Renaming
// a shared field in just one of the two tables would turn it into a removed and an added one.
pravik::FieldInfo kLayoutNewFields[] = {
    PRAVIK_FIELD(LayoutNew, m_Kept, kPublic),
    PRAVIK_FIELD_ATTR(LayoutNew, m_NewName, kPublic, kFormerlyOldName),
    PRAVIK_FIELD(LayoutNew, m_Ratio, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Label, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Count, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Word, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Big, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Position, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Values, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Wide, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Inner, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Inners, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Mask, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Tint, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Added, kPublic),
    PRAVIK_FIELD(LayoutNew, m_Missing, kPublic),
    PRAVIK_FIELD(LayoutNew, m_MissingArray, kPublic),
};
// The constructor has to be listed for the runtime to find Ctor. InternalOnAfterDeserialize is
// private and not virtual, and the class lists no interface, so it is a separate thing from the
// receiver callbacks of Inner and Nested.
pravik::MethodInfo kStyleMethods[] = {
    PRAVIK_CTOR(StandInStyle, pravik::kMethodPublic),
    PRAVIK_METHOD(StandInStyle, InternalOnAfterDeserialize, pravik::kMethodPrivate),
};
// A style by itself, a second style field and a private one that is not marked for serialization.
pravik::FieldInfo kStylesFields[] = {
    PRAVIK_FIELD(Styles, m_Style, kPublic),
    PRAVIK_FIELD(Styles, m_Styles, kPublic),
    PRAVIK_FIELD(Styles, m_After, pravik::kFieldPrivate),
};
} // namespace

// The base type given here tells the runtime how the value is stored, so it has to agree with the
// C++ enum; Mood takes four bytes.
PRAVIK_DEFINE_ENUM(Mood, {.image = kImage,
                          .nameSpace = "FieldShapes",
                          .name = "Mood",
                          .enumBase = &pravik::ClassOf<int32_t>,
                          .enumValues = kMoodNames});
// Stored in a single byte, so code that assumes every enum is an int would read past the value.
PRAVIK_DEFINE_ENUM(Rank, {.image = kImage,
                          .nameSpace = "FieldShapes",
                          .name = "Rank",
                          .enumBase = &pravik::ClassOf<uint8_t>,
                          .enumValues = kRankNames});
// Stored in two bytes, despite the name.
PRAVIK_DEFINE_ENUM(Wide, {.image = kImage,
                          .nameSpace = "FieldShapes",
                          .name = "Wide",
                          .enumBase = &pravik::ClassOf<int16_t>,
                          .enumValues = kWideNames});
// A value type, so it lies inline in its holder and not behind a reference. The sequential layout
// flag is added to the serializable ones to keep its fields in declared order.
PRAVIK_DEFINE_VALUE_TYPE(Point, {.image = kImage,
                                 .nameSpace = "FieldShapes",
                                 .name = "Point",
                                 .flags = kSerializableClass | pravik::kTypeSequentialLayout,
                                 .fields = kPointFields});
// Both serializable and a receiver of the callbacks. The designators must keep the order in which
// the descriptor declares its members, so a new one has to be put in its place and not simply at
// the end.
PRAVIK_DEFINE_CLASS(Inner, {.image = kImage,
                            .nameSpace = "FieldShapes",
                            .name = "Inner",
                            .flags = kSerializableClass,
                            .interfaces = kReceiver,
                            .fields = kInnerFields,
                            .methods = kInnerMethods});
PRAVIK_DEFINE_CLASS(Primitives, {.image = kImage,
                                 .nameSpace = "FieldShapes",
                                 .name = "Primitives",
                                 .fields = kPrimitiveFields});
PRAVIK_DEFINE_CLASS(Values,
                    {.image = kImage, .nameSpace = "FieldShapes", .name = "Values", .fields = kValueFields});
PRAVIK_DEFINE_CLASS(
    Handles, {.image = kImage, .nameSpace = "FieldShapes", .name = "Handles", .fields = kHandleFields});
// Lists the receiver interface like Inner but leaves the flags at their default, as the other
// container shapes do.
PRAVIK_DEFINE_CLASS(Nested, {.image = kImage,
                             .nameSpace = "FieldShapes",
                             .name = "Nested",
                             .interfaces = kReceiver,
                             .fields = kNestedFields,
                             .methods = kNestedMethods});
PRAVIK_DEFINE_CLASS(Arrays,
                    {.image = kImage, .nameSpace = "FieldShapes", .name = "Arrays", .fields = kArrayFields});
PRAVIK_DEFINE_CLASS(FilterBase, {.image = kImage,
                                 .nameSpace = "FieldShapes",
                                 .name = "FilterBase",
                                 .fields = kFilterBaseFields});
// The filter cases lie in the field table; the definition itself sets no flags.
PRAVIK_DEFINE_CLASS(
    Filtered, {.image = kImage, .nameSpace = "FieldShapes", .name = "Filtered", .fields = kFilteredFields});
PRAVIK_DEFINE_CLASS(LinkA, {.image = kImage,
                            .nameSpace = "FieldShapes",
                            .name = "LinkA",
                            .flags = kSerializableClass,
                            .fields = kLinkAFields});
PRAVIK_DEFINE_CLASS(LinkB, {.image = kImage,
                            .nameSpace = "FieldShapes",
                            .name = "LinkB",
                            .flags = kSerializableClass,
                            .fields = kLinkBFields});
PRAVIK_DEFINE_CLASS(Chain,
                    {.image = kImage, .nameSpace = "FieldShapes", .name = "Chain", .fields = kChainFields});
PRAVIK_DEFINE_CLASS(LayoutOld, {.image = kImage,
                                .nameSpace = "FieldShapes",
                                .name = "LayoutOld",
                                .fields = kLayoutOldFields});
PRAVIK_DEFINE_CLASS(LayoutNew, {.image = kImage,
                                .nameSpace = "FieldShapes",
                                .name = "LayoutNew",
                                .fields = kLayoutNewFields});
// Has no field table, so the m_Ptr that Ctor fills is not listed as a field of this class.
PRAVIK_DEFINE_CLASS(StandInStyle, {.image = kImage,
                                   .nameSpace = "FieldShapes",
                                   .name = "StandInStyle",
                                   .flags = kSerializableClass,
                                   .methods = kStyleMethods});
PRAVIK_DEFINE_CLASS(Styles,
                    {.image = kImage, .nameSpace = "FieldShapes", .name = "Styles", .fields = kStylesFields});

} // namespace FieldShapes
