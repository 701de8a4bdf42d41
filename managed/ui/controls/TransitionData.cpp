/*
 * Holds the look of a control's states in two forms, a value type of tint colours with fade
 * settings and a class of trigger names, and describes both to the pravik runtime. The attribute
 * tables feed the field tables, which with the method tables feed the two type definitions. The
 * colours get their defaults from a static factory, while the trigger names get theirs in the
 * constructor. Equality of two colour sets is decided field by field in the typed Equals, which
 * the boxed overload calls after unboxing.
 */
#include "managed/ui/controls/TransitionData.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/VectorMath.h"
#include "managed/ui/UiMetadata.h"

namespace TavroEngine::UI
{

namespace
{
using Serialization::FormerlySerializedAsAttribute;

// The former name has no effect on C++ code; it ties the field to data stored under normalColor.
// Removing it would cut that link, and the same goes for the other former names below.
const pravik::AttributeDecl kNormalColorAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("normalColor")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// Two former names lead to this one field, so data stored under either highlightedColor or
// m_SelectedColor belongs to it.
const pravik::AttributeDecl kHighlightedColorAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("highlightedColor")),
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("m_SelectedColor")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kPressedColorAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("pressedColor")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kDisabledColorAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("disabledColor")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The range of 1 to 5 is metadata on the field. The factory's default of 1 sits at its lower end.
const pravik::AttributeDecl kMultiplierAttributes[] = {
    PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 1.0f, 5.0f),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kFadeAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("fadeDuration")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The fields are registered as private, and each carries SerializeField to mark it for storing all
// the same. A new field needs an entry here, a default in StandardTransitionColors and a
// comparison in Equals.
pravik::FieldInfo kColorsFields[] = {
    PRAVIK_FIELD_ATTR(TransitionColors, normalColor, pravik::kFieldPrivate, kNormalColorAttributes),
    PRAVIK_FIELD_ATTR(TransitionColors, highlightedColor, pravik::kFieldPrivate, kHighlightedColorAttributes),
    PRAVIK_FIELD_ATTR(TransitionColors, pressedColor, pravik::kFieldPrivate, kPressedColorAttributes),
    PRAVIK_FIELD_ATTR(TransitionColors, disabledColor, pravik::kFieldPrivate, kDisabledColorAttributes),
    PRAVIK_FIELD_ATTR(TransitionColors, colourMultiplier, pravik::kFieldPrivate, kMultiplierAttributes),
    PRAVIK_FIELD_ATTR(TransitionColors, fadeDuration, pravik::kFieldPrivate, kFadeAttributes),
};
// Equals has two overloads under one managed name, so each entry casts to the exact signature. The
// one taking an object is registered as virtual, the typed one as a plain public method.
pravik::MethodInfo kColorsMethods[] = {
    PRAVIK_METHOD(TransitionColors, get_normalColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_normalColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, get_highlightedColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_highlightedColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, get_pressedColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_pressedColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, get_disabledColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_disabledColor, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, get_colourMultiplier, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_colourMultiplier, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, get_fadeDuration, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, set_fadeDuration, kUiAccessor),
    PRAVIK_METHOD(TransitionColors, StandardTransitionColors, kUiStaticMethod),
    PRAVIK_METHOD_AS(
        "Equals", static_cast<bool (TransitionColors::*)(pravik::Object*) const>(&TransitionColors::Equals),
        kUiVirtualMethod),
    PRAVIK_METHOD_AS(
        "Equals",
        static_cast<bool (TransitionColors::*)(const TransitionColors&) const>(&TransitionColors::Equals),
        kUiPublicMethod),
    PRAVIK_METHOD(TransitionColors, op_Equality, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(TransitionColors, op_Inequality, kUiStaticMethod | pravik::kMethodSpecialName),
};

const pravik::AttributeDecl kNormalTriggerAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("normalTrigger")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// As with the highlighted colour, the selected name is a second former name for the highlighted
// state, not a state of its own.
const pravik::AttributeDecl kHighlightedTriggerAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("highlightedTrigger")),
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("m_SelectedTrigger")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kPressedTriggerAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("pressedTrigger")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kDisabledTriggerAttributes[] = {
    PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, System::String::New("disabledTrigger")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
pravik::FieldInfo kTriggersFields[] = {
    PRAVIK_FIELD_ATTR(TransitionTriggers, normalTrigger, pravik::kFieldPrivate, kNormalTriggerAttributes),
    PRAVIK_FIELD_ATTR(TransitionTriggers, highlightedTrigger, pravik::kFieldPrivate,
                      kHighlightedTriggerAttributes),
    PRAVIK_FIELD_ATTR(TransitionTriggers, pressedTrigger, pravik::kFieldPrivate, kPressedTriggerAttributes),
    PRAVIK_FIELD_ATTR(TransitionTriggers, disabledTrigger, pravik::kFieldPrivate, kDisabledTriggerAttributes),
};
// Unlike the colours table, this one registers a constructor, because the default trigger names
// are set there.
pravik::MethodInfo kTriggersMethods[] = {
    PRAVIK_CTOR(TransitionTriggers, kUiPublicMethod),
    PRAVIK_METHOD(TransitionTriggers, get_normalTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, set_normalTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, get_highlightedTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, set_highlightedTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, get_pressedTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, set_pressedTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, get_disabledTrigger, kUiAccessor),
    PRAVIK_METHOD(TransitionTriggers, set_disabledTrigger, kUiAccessor),
};
} // namespace

// Registered as a value type, so it can reach Equals in boxed form and has to be unboxed there.
// Both types here carry the serializable flag, which goes with the SerializeField marks on their
// fields.
PRAVIK_DEFINE_VALUE_TYPE(TransitionColors, {.image = kUiImage,
                                            .nameSpace = "TavroEngine.UI",
                                            .name = "TransitionColors",
                                            .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                            .fields = kColorsFields,
                                            .methods = kColorsMethods});
PRAVIK_DEFINE_CLASS(TransitionTriggers, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "TransitionTriggers",
                                         .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                         .fields = kTriggersFields,
                                         .methods = kTriggersMethods});

// Gives a full set of defaults, filling each of the six registered fields. The states differ by
// shade: white for normal, 245 of 255 (about 96 percent) for highlighted and 200 of 255 (about 78
// percent) for pressed.
TransitionColors TransitionColors::StandardTransitionColors()
{
    TransitionColors colours{};
    colours.normalColor = Color32::op_Implicit(Color32(255, 255, 255, 255));
    colours.highlightedColor = Color32::op_Implicit(Color32(245, 245, 245, 255));
    colours.pressedColor = Color32::op_Implicit(Color32(200, 200, 200, 255));
    // The same grey as pressed, told apart by its alpha: 128 of 255, about half opaque.
    colours.disabledColor = Color32::op_Implicit(Color32(200, 200, 200, 128));
    // A multiplier of 1 leaves a colour as it is when multiplied.
    colours.colourMultiplier = 1.0f;
    colours.fadeDuration = 0.1f;
    return colours;
}

// UnboxedAs gives null when the object does not yield a TransitionColors, and the result is then
// false rather than an error. The null test must stay on the left, since the right side
// dereferences the pointer.
bool TransitionColors::Equals(pravik::Object* other) const
{
    const TransitionColors* theirs = UnboxedAs<TransitionColors>(other);
    return theirs != nullptr && Equals(*theirs);
}

// The sets are equal only if all six fields match, and the comparison stops at the first
// difference. The multiplier and the duration are compared without a tolerance, so durations of
// 0.1 and 0.1001 make two otherwise equal sets differ. A field left out here would let a change to
// it pass as no change.
bool TransitionColors::Equals(const TransitionColors& other) const
{
    return normalColor == other.normalColor && highlightedColor == other.highlightedColor &&
           pressedColor == other.pressedColor && disabledColor == other.disabledColor &&
           colourMultiplier == other.colourMultiplier && fadeDuration == other.fadeDuration;
}

// Each new object starts with a usable name for all four states, so none of them is null until a
// setter or loaded data replaces it. The base constructor runs first, before the names are
// assigned.
void TransitionTriggers::Ctor()
{
    pravik::Object::Ctor();
    normalTrigger = System::String::New("Normal");
    highlightedTrigger = System::String::New("Highlighted");
    pressedTrigger = System::String::New("Pressed");
    disabledTrigger = System::String::New("Disabled");
}

} // namespace TavroEngine::UI
