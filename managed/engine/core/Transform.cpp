/*
 * Forwards Transform's operations to the engine through static bindings keyed by managed
 * signature, and registers the class, the Space enum and the child enumerator with the runtime.
 * Vectors, quaternions and matrices cross by reference: a getter passes a local for the engine to
 * fill, a setter passes its own copy of the argument. Translate, get_forward and the world-space
 * Rotate are composed here from those calls. GetEnumerator hands out an Enumerator that holds the
 * transform and calls back into get_childCount and GetChild as it walks.
 */
#include "managed/engine/core/Transform.h"

#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;

// The template signature and the managed signature in the string describe the same call, so a
// change to one needs the same change in the other.
Binding<void(Transform*, Vector3&)>
    s_GetPosition("TavroEngine.Transform::INTERNAL_get_position(TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&)>
    s_SetPosition("TavroEngine.Transform::INTERNAL_set_position(TavroEngine.Vector3&)");
// The matching setter's binding is in transform_bindings in the header, because set_localPosition
// is inline there; the local scale is split the same way.
Binding<void(Transform*, Vector3&)>
    s_GetLocalPosition("TavroEngine.Transform::INTERNAL_get_localPosition(TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&, Quaternion&)>
    s_SetLocalPositionAndRotation("TavroEngine.Transform::INTERNAL_SetLocalPositionAndRotation(TavroEngine."
                                  "Vector3&,TavroEngine.Quaternion&)");
Binding<void(Transform*, Vector3&, Quaternion&)>
    s_SetPositionAndRotation("TavroEngine.Transform::INTERNAL_SetPositionAndRotation(TavroEngine.Vector3&,"
                             "TavroEngine.Quaternion&)");
Binding<void(Transform*, Vector3&)>
    s_RotateLocally("TavroEngine.Transform::INTERNAL_CALL_RotateLocally(TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&)>
    s_GetLocalEulerAngles("TavroEngine.Transform::INTERNAL_get_localEulerAngles(TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&)>
    s_SetLocalEulerAngles("TavroEngine.Transform::INTERNAL_set_localEulerAngles(TavroEngine.Vector3&)");
Binding<void(Transform*, Quaternion&)>
    s_GetRotation("TavroEngine.Transform::INTERNAL_get_rotation(TavroEngine.Quaternion&)");
Binding<void(Transform*, Quaternion&)>
    s_SetRotation("TavroEngine.Transform::INTERNAL_set_rotation(TavroEngine.Quaternion&)");
Binding<void(Transform*, Quaternion&)>
    s_GetLocalRotation("TavroEngine.Transform::INTERNAL_get_localRotation(TavroEngine.Quaternion&)");
Binding<void(Transform*, Quaternion&)>
    s_SetLocalRotation("TavroEngine.Transform::INTERNAL_set_localRotation(TavroEngine.Quaternion&)");
Binding<void(Transform*, Vector3&)>
    s_GetLocalScale("TavroEngine.Transform::INTERNAL_get_localScale(TavroEngine.Vector3&)");
Binding<Transform*(Transform*)> s_GetParentInternal("TavroEngine.Transform::get_parentInternal()");
Binding<void(Transform*, Transform*)>
    s_SetParentInternal("TavroEngine.Transform::set_parentInternal(TavroEngine.Transform)");
// This serves both SetParent overloads: the one with a single argument passes true for the flag.
Binding<void(Transform*, Transform*, bool)>
    s_SetParent("TavroEngine.Transform::SetParent(TavroEngine.Transform,System.Boolean)");
Binding<void(Transform*, Matrix4x4&)>
    s_GetWorldToLocalMatrix("TavroEngine.Transform::INTERNAL_get_worldToLocalMatrix(TavroEngine.Matrix4x4&)");
Binding<void(Transform*, Matrix4x4&)>
    s_GetLocalToWorldMatrix("TavroEngine.Transform::INTERNAL_get_localToWorldMatrix(TavroEngine.Matrix4x4&)");
// The next three are static on the managed side, so their strings name the Transform as the first
// argument, where the instance bindings above leave it out.
Binding<void(Transform*, Vector3&, Vector3&)> s_TransformDirection(
    "TavroEngine.Transform::INTERNAL_CALL_TransformDirection(TavroEngine.Transform,TavroEngine.Vector3&,"
    "TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&, Vector3&)> s_TransformPoint(
    "TavroEngine.Transform::INTERNAL_CALL_TransformPoint(TavroEngine.Transform,TavroEngine.Vector3&,"
    "TavroEngine.Vector3&)");
Binding<void(Transform*, Vector3&, Vector3&)> s_InverseTransformPoint(
    "TavroEngine.Transform::INTERNAL_CALL_InverseTransformPoint(TavroEngine.Transform,TavroEngine.Vector3&,"
    "TavroEngine.Vector3&)");
Binding<int32_t(Transform*)> s_GetChildCount("TavroEngine.Transform::get_childCount()");
Binding<void(Transform*)> s_SetAsFirstSibling("TavroEngine.Transform::SetAsFirstSibling()");
Binding<Transform*(Transform*, String*)> s_Find("TavroEngine.Transform::Find(System.String)");
Binding<bool(Transform*, Transform*)> s_IsChildOf("TavroEngine.Transform::IsChildOf(TavroEngine.Transform)");
Binding<Transform*(Transform*, int32_t)> s_GetChild("TavroEngine.Transform::GetChild(System.Int32)");

// These numbers repeat the values of Space in the header and have to stay in step with them.
const pravik::EnumValue kSpaceNames[] = {
    {"World", 0},
    {"Self", 1},
};

// The metadata calls these fields private although the C++ members are public.
pravik::FieldInfo kEnumeratorFields[] = {
    PRAVIK_FIELD(Transform::Enumerator, outer, pravik::kFieldPrivate),
    PRAVIK_FIELD(Transform::Enumerator, currentIndex, pravik::kFieldPrivate),
};
pravik::MethodInfo kEnumeratorMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &Transform::Enumerator::Ctor,
                     pravik::kMethodAssembly | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Transform::Enumerator, get_Current, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Transform::Enumerator, MoveNext, kVirtualMethod),
    PRAVIK_METHOD(Transform::Enumerator, Reset, kVirtualMethod),
};
const pravik::ClassGetter kEnumeratorInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerator>};

// Overloaded names need the static_cast to pick one member. The table is not a full copy of the
// class: Translate(Vector3), Rotate(Vector3) and MoveScaleAndSpin, for instance, have no entry, so
// adding a method to the header does not register it.
pravik::MethodInfo kTransformMethods[] = {
    PRAVIK_METHOD(Transform, get_position, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_position, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_localPosition, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_localPosition, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_localEulerAngles, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_localEulerAngles, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_forward, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_rotation, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_rotation, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_localRotation, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_localRotation, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_localScale, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_localScale, kAccessorMethod),
    PRAVIK_METHOD(Transform, SetLocalPositionAndScale, kPublicMethod),
    PRAVIK_METHOD(Transform, SetLocalPositionAndRotation, kPublicMethod),
    PRAVIK_METHOD(Transform, MoveAndRotate, kPublicMethod),
    PRAVIK_METHOD(Transform, MoveScaleAndRotate, kPublicMethod),
    PRAVIK_METHOD(Transform, SetPositionAndRotation, kPublicMethod),
    PRAVIK_METHOD(Transform, get_parent, kAccessorMethod),
    PRAVIK_METHOD(Transform, set_parent, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_parentInternal, pravik::kMethodAssembly | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Transform, set_parentInternal, pravik::kMethodAssembly | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS("SetParent", static_cast<void (Transform::*)(Transform*)>(&Transform::SetParent),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetParent", static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent),
                     kPublicMethod),
    PRAVIK_METHOD(Transform, get_worldToLocalMatrix, kAccessorMethod),
    PRAVIK_METHOD(Transform, get_localToWorldMatrix, kAccessorMethod),
    PRAVIK_METHOD_AS("Translate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Translate),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Translate",
                     static_cast<void (Transform::*)(float, float, float)>(&Transform::Translate),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Translate",
                     static_cast<void (Transform::*)(float, float, float, Space)>(&Transform::Translate),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Rotate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Rotate),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Rotate", static_cast<void (Transform::*)(float, float, float)>(&Transform::Rotate),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Rotate",
                     static_cast<void (Transform::*)(float, float, float, Space)>(&Transform::Rotate),
                     kPublicMethod),
    PRAVIK_METHOD(Transform, TransformDirection, kPublicMethod),
    PRAVIK_METHOD(Transform, INTERNAL_CALL_TransformDirection, kPrivateStatic),
    PRAVIK_METHOD(Transform, TransformPoint, kPublicMethod),
    PRAVIK_METHOD(Transform, INTERNAL_CALL_TransformPoint, kPrivateStatic),
    PRAVIK_METHOD(Transform, InverseTransformPoint, kPublicMethod),
    PRAVIK_METHOD(Transform, INTERNAL_CALL_InverseTransformPoint, kPrivateStatic),
    PRAVIK_METHOD(Transform, get_childCount, kAccessorMethod),
    PRAVIK_METHOD(Transform, SetAsFirstSibling, kPublicMethod),
    PRAVIK_METHOD(Transform, Find, kPublicMethod),
    PRAVIK_METHOD(Transform, IsChildOf, kPublicMethod),
    PRAVIK_METHOD(Transform, FindChildByName, kPublicMethod),
    PRAVIK_METHOD(Transform, GetEnumerator, kVirtualMethod),
    PRAVIK_METHOD(Transform, GetChild, kPublicMethod),
};

// Compares the names of the object's own class and does not walk up its bases, so a class derived
// from RectTransform under another name gives false, as does a RectTransform in another namespace.
bool IsExactlyRectTransform(pravik::ClassInfo* klass)
{
    return std::strcmp(klass->decl.name, "RectTransform") == 0 &&
           std::strcmp(klass->decl.nameSpace, "TavroEngine") == 0;
}
} // namespace

PRAVIK_DEFINE_ENUM(Space, {.image = kEngineImage,
                           .nameSpace = "TavroEngine",
                           .name = "Space",
                           .enumBase = &pravik::ClassOf<int32_t>,
                           .enumValues = kSpaceNames});
PRAVIK_DEFINE_CLASS(Transform, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Transform",
                                .methods = kTransformMethods});
// The nested type is tied to Transform through declaringType and is private in the metadata, so
// callers work with it as the IEnumerator that GetEnumerator returns.
PRAVIK_DEFINE_CLASS(Transform::Enumerator, {.image = kEngineImage,
                                            .nameSpace = "",
                                            .name = "Enumerator",
                                            .declaringType = &pravik::ClassOf<Transform>,
                                            .flags = pravik::kTypeNestedPrivate | pravik::kTypeSealed,
                                            .interfaces = kEnumeratorInterfaces,
                                            .fields = kEnumeratorFields,
                                            .methods = kEnumeratorMethods});

// The result is a detached copy: changing its x does not move the transform until the vector is
// passed back to set_position. The other getters that return a vector, quaternion or matrix work
// the same way.
Vector3 Transform::get_position()
{
    Vector3 value{};
    s_GetPosition(this, value);
    return value;
}

// The parameter is taken by value, which gives the binding's non-const reference something to bind
// to and keeps the caller's vector out of the engine's reach.
void Transform::set_position(Vector3 value)
{
    s_SetPosition(this, value);
}

Vector3 Transform::get_localPosition()
{
    Vector3 value{};
    s_GetLocalPosition(this, value);
    return value;
}

Vector3 Transform::get_localEulerAngles()
{
    Vector3 value{};
    s_GetLocalEulerAngles(this, value);
    return value;
}

void Transform::set_localEulerAngles(Vector3 value)
{
    s_SetLocalEulerAngles(this, value);
}

// Worked out on this side from one rotation read; with the identity rotation the result is (0, 0,
// 1). Each call crosses to the engine, so keep the result if a loop needs it.
Vector3 Transform::get_forward()
{
    return Quaternion::op_Multiply(get_rotation(), Vector3(0.0f, 0.0f, 1.0f));
}

Quaternion Transform::get_rotation()
{
    Quaternion value{};
    s_GetRotation(this, value);
    return value;
}

void Transform::set_rotation(Quaternion value)
{
    s_SetRotation(this, value);
}

Quaternion Transform::get_localRotation()
{
    Quaternion value{};
    s_GetLocalRotation(this, value);
    return value;
}

void Transform::set_localRotation(Quaternion value)
{
    s_SetLocalRotation(this, value);
}

Vector3 Transform::get_localScale()
{
    Vector3 value{};
    s_GetLocalScale(this, value);
    return value;
}

// Both values go over in one engine call, where set_localPosition followed by set_localRotation
// would make two.
void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation)
{
    s_SetLocalPositionAndRotation(this, position, rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation)
{
    s_SetPositionAndRotation(this, position, rotation);
}

// The warning is advice and does not stop the change. It belongs to this property alone:
// set_parentInternal and SetParent go straight to their bindings and log nothing, even for a
// RectTransform.
void Transform::set_parent(Transform* value)
{
    if (IsExactlyRectTransform(GetClass()))
        Debug::LogWarning(String::New(kRectTransformParentWarning), this);
    set_parentInternal(value);
}

Transform* Transform::get_parentInternal()
{
    return s_GetParentInternal(this);
}

void Transform::set_parentInternal(Transform* value)
{
    s_SetParentInternal(this, value);
}

void Transform::SetParent(Transform* parent, bool keepWorldValues)
{
    s_SetParent(this, parent, keepWorldValues);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value{};
    s_GetWorldToLocalMatrix(this, value);
    return value;
}

// The matrix describes the transform at the moment of the call and does not follow later moves, so
// fetch it again after changing position, rotation, scale or parent.
Matrix4x4 Transform::get_localToWorldMatrix()
{
    Matrix4x4 value{};
    s_GetLocalToWorldMatrix(this, value);
    return value;
}

// Adds to the world position in both cases; relativeTo decides only whether the translation is
// first turned from the transform's own axes. In World space, position (1, 2, 3) with translation
// (0, 0, 5) ends at (1, 2, 8). Any value other than World takes the own-axes branch.
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    Vector3 position = get_position();
    if (relativeTo == Space::World)
        set_position(Vector3::op_Addition(position, translation));
    else
        set_position(Vector3::op_Addition(position, TransformDirection(translation)));
}

// A Self turn is a single engine call, while a world turn is composed here from three reads and
// one write. Rotate(Vector3) in the header has a shortcut for turns about z alone; calling this
// overload with Space::Self bypasses it and uses the general binding.
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    if (relativeTo == Space::Self)
    {
        // localRotation * FromEulerDegrees(eulerAngles), worked in the engine.
        s_RotateLocally(this, eulerAngles);
        // Leaving here keeps the world composition below from applying the same angles a second
        // time.
        return;
    }
    // With angles (0, 0, 0) q is the identity, the inner product comes to r^-1 * r, and a unit r
    // is written back unchanged apart from rounding.
    Quaternion q = Quaternion::FromEulerDegrees(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    // The world rotation is read three times, as the composition is written:
    // r * ((r^-1 * q) * r), which for a unit r is q * r, a turn about the world axes.
    Quaternion r1 = get_rotation();
    Quaternion r2 = get_rotation();
    Quaternion r3 = get_rotation();
    // Quaternion products do not commute: r * q in place of this would turn about the transform's
    // own axes. The grouping also affects rounding, so regrouping the factors can change the last
    // bits of the stored rotation.
    set_rotation(Quaternion::op_Multiply(
        r1, Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(r2), q), r3)));
}

// Goes through the static INTERNAL_CALL method, which has the shape of the managed signature. The
// input and the result are separate locals, so the engine never writes over the vector it is
// reading. The two point conversions below follow the same pattern.
Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 result{};
    INTERNAL_CALL_TransformDirection(this, direction, result);
    return result;
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 result{};
    INTERNAL_CALL_TransformPoint(this, position, result);
    return result;
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 result{};
    INTERNAL_CALL_InverseTransformPoint(this, position, result);
    return result;
}

// Registered as private static in the metadata, though C++ callers can reach it. The transform
// comes as an ordinary argument and is passed on without a null check on this side.
void Transform::INTERNAL_CALL_TransformDirection(Transform* self, Vector3& direction, Vector3& result)
{
    s_TransformDirection(self, direction, result);
}

void Transform::INTERNAL_CALL_TransformPoint(Transform* self, Vector3& position, Vector3& result)
{
    s_TransformPoint(self, position, result);
}

void Transform::INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3& position, Vector3& result)
{
    s_InverseTransformPoint(self, position, result);
}

int32_t Transform::get_childCount()
{
    return s_GetChildCount(this);
}

void Transform::SetAsFirstSibling()
{
    s_SetAsFirstSibling(this);
}

// FindChildByName in the header calls this, so a change here alters both names.
Transform* Transform::Find(String* name)
{
    return s_Find(this, name);
}

bool Transform::IsChildOf(Transform* parent)
{
    return s_IsChildOf(this, parent);
}

// Each call makes a new enumerator with its own index, so nested walks over the same transform do
// not disturb each other. The index starts at -1, so MoveNext has to come before the first
// get_Current.
System::Collections::IEnumerator* Transform::GetEnumerator()
{
    return pravik::New<Enumerator>(this);
}

// The index is not checked on this side. The enumerator depends on the engine rejecting -1 and
// positions past the end.
Transform* Transform::GetChild(int32_t index)
{
    return s_GetChild(this, index);
}

// Looks the child up afresh on each call, so two reads without a MoveNext between them can differ
// if the children were reordered meanwhile.
pravik::Object* Transform::Enumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}

// With two children the index goes from -1 to 0 and 1, returning true, then to 2, returning false.
// If the current child is removed during a walk and the later ones move down a place, the next
// step passes over the one that took its index; to remove children, go from the last index down
// with GetChild.
bool Transform::Enumerator::MoveNext()
{
    int32_t childCount = outer->get_childCount();
    // The index must rise before the comparison: comparing first would return true once more, with
    // the index already past the last child. It also rises when the result is false, so calling
    // again after the end keeps moving it on until Reset.
    return ++currentIndex < childCount;
}

} // namespace TavroEngine
