// Natives of the managed TavroEngine.Transform and TavroEngine.RectTransform.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/QuaternionTurnAboutZ.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The Euler order the transform bindings use.
constexpr RotationOrder kBindingEulerOrder = RotationOrder(4);

Transform& Self(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Transform>(self);
}

// A transform's wrapper: the cached one when set, else the general operation.
ScriptingObjectPtr WrapperOf(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = transform->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(transform);
}

void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetPosition();
}
void Transform_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}
void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetLocalPosition();
}
void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}
void Transform_INTERNAL_SetLocalPositionAndScale(ScriptingObjectPtr self, const Vector3f* position,
                                                 const Vector3f* scale)
{
    Self(self).SetLocalPositionAndScale(*position, *scale);
}
// The same for the scale (s, s, s), the values as numbers.
void Transform_INTERNAL_CALL_SetLocalPositionAndUniformScale(ScriptingObjectPtr self, float x, float y,
                                                             float z, float s)
{
    Self(self).SetLocalPositionAndUniformScale(x, y, z, s);
}
void Transform_INTERNAL_SetLocalPositionAndRotation(ScriptingObjectPtr self, const Vector3f* position,
                                                    const Quaternionf* rotation)
{
    Self(self).SetLocalPositionAndRotation(*position, *rotation);
}
// The managed side's degrees-to-radians constant, which the turns below use
// so that their bits are the managed steps' own.
constexpr float kManagedDeg2Rad = 0.0174532924f;

// The half-angle sine and cosine of a turn by degrees about z, as the managed
// EulerToQuaternion makes them.
[[gnu::always_inline]] inline void HalfTurnAboutZ(float degrees, float& s, float& c)
{
    sincosf(degrees * kManagedDeg2Rad * 0.5f, &s, &c);
}

// TurnedAboutZ (QuaternionTurnAboutZ.h) is the managed quaternion product
// with the turn EulerToQuaternion makes of a spin about z alone.

// The managed Rotate(eulerAngles) about the transform's own axes, as its
// steps there go (the degrees in radians by the managed constant, the turn in
// the bindings' Euler order, the product as the managed quaternion product
// writes it, which orders its terms unlike the engine's), in one crossing.
Quaternionf TurnedLocally(const Transform& transform, const Vector3f& degrees)
{
    const Vector3f radians(degrees.x * kManagedDeg2Rad, degrees.y * kManagedDeg2Rad,
                           degrees.z * kManagedDeg2Rad);
    const Quaternionf& a = transform.GetLocalRotation();
    if (radians.x == 0.0f && radians.y == 0.0f)
    {
        // A spin about z alone (a sprite's, every few frames): the turn
        // EulerToQuaternion makes of it, (0, 0, s, c), in line, and the same
        // product term for term, its zero factors kept (they decide the signs
        // of zeros).
        float s, c;
        sincosf(radians.z * 0.5f, &s, &c);
        return TurnedAboutZ(a, s, c);
    }
    const Quaternionf b = EulerToQuaternion(radians, kBindingEulerOrder);
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
void Transform_INTERNAL_CALL_RotateLocally(ScriptingObjectPtr self, const Vector3f* degrees)
{
    Transform& transform = Self(self);
    transform.SetLocalRotation(TurnedLocally(transform, *degrees));
}
// Rotate(0, 0, degrees) of the managed side, which knows the other two are
// zero: the same turn without asking.
void Transform_INTERNAL_CALL_RotateLocallyAboutZ(ScriptingObjectPtr self, float degrees)
{
    Transform& transform = Self(self);
    float s, c;
    HalfTurnAboutZ(degrees, s, c);
    transform.SetLocalRotation(TurnedAboutZ(transform.GetLocalRotation(), s, c));
}
void Transform_INTERNAL_CALL_MoveAndRotateLocallyAboutZ(ScriptingObjectPtr self, const Vector3f* position,
                                                        float degrees)
{
    Transform& transform = Self(self);
    float s, c;
    HalfTurnAboutZ(degrees, s, c);
    transform.SetLocalPositionAndRotation(*position, TurnedAboutZ(transform.GetLocalRotation(), s, c));
}
void Transform_INTERNAL_CALL_MoveAndRotateLocally(ScriptingObjectPtr self, const Vector3f* position,
                                                  const Vector3f* degrees)
{
    Transform& transform = Self(self);
    transform.SetLocalPositionAndRotation(*position, TurnedLocally(transform, *degrees));
}
// The moves above with the local scale too, as set_localScale stores it.
void Transform_INTERNAL_CALL_MoveScaleAndRotateLocallyAboutZ(ScriptingObjectPtr self,
                                                             const Vector3f* position, const Vector3f* scale,
                                                             float degrees)
{
    Transform& transform = Self(self);
    float s, c;
    HalfTurnAboutZ(degrees, s, c);
    transform.SetLocalPositionScaleAndRotation(*position, *scale,
                                               TurnedAboutZ(transform.GetLocalRotation(), s, c));
}
// The managed TavroEngine.KeptTurnAboutZ.
struct KeptTurnAboutZ
{
    uint32_t degreesBits;
    float sine;
    float cosine;
};
static_assert(sizeof(KeptTurnAboutZ) == 12);
static_assert(offsetof(KeptTurnAboutZ, cosine) == offsetof(KeptTurnAboutZ, sine) + sizeof(float));
// The half-angle sine and cosine of a turn by degrees about z, as the turns
// above make them, kept for the degrees' bits, and the move with that turn;
// apart from its caller, which then makes no call of its own and keeps no
// frame.
[[gnu::noinline, gnu::cold]] void KeepTurnAboutZAndMove(Transform& transform, float x, float y, float z,
                                                        float s, float degrees, KeptTurnAboutZ* kept)
{
    float sine, cosine;
    HalfTurnAboutZ(degrees, sine, cosine);
    *kept = {std::bit_cast<uint32_t>(degrees), sine, cosine};
    transform.SetLocalPositionUniformScaleAndTurnAboutZ(x, y, z, s, &kept->sine);
}
// The turn above with the scale (s, s, s) by degrees whose sine and cosine
// the caller may hold from its last turn: the same degrees' bits (never a
// NaN's) give the same two. The values come as numbers, not through memory.
void Transform_INTERNAL_CALL_MoveUniformScaleAndRotateLocallyAboutZKept(ScriptingObjectPtr self, float x,
                                                                        float y, float z, float s,
                                                                        float degrees, KeptTurnAboutZ* kept)
{
    Transform& transform = Self(self);
    if (std::bit_cast<uint32_t>(degrees) != kept->degreesBits || std::isnan(degrees))
        return KeepTurnAboutZAndMove(transform, x, y, z, s, degrees, kept);
    transform.SetLocalPositionUniformScaleAndTurnAboutZ(x, y, z, s, &kept->sine);
}
void Transform_INTERNAL_CALL_MoveScaleAndRotateLocally(ScriptingObjectPtr self, const Vector3f* position,
                                                       const Vector3f* scale, const Vector3f* degrees)
{
    Transform& transform = Self(self);
    transform.SetLocalPositionScaleAndRotation(*position, *scale, TurnedLocally(transform, *degrees));
}
// The world position and rotation stored as set_position and set_rotation
// store them, one after the other, with one change notice for both (none
// when neither changes): a pooled instance is placed with every spawn.
void Transform_INTERNAL_SetPositionAndRotation(ScriptingObjectPtr self, const Vector3f* position,
                                               const Quaternionf* rotation)
{
    Transform& transform = Self(self);
    const Transform* father = transform.GetParent();
    const Vector3f localPosition = father != nullptr ? father->InverseTransformPoint(*position) : *position;
    const Quaternionf turn =
        father != nullptr ? InverseTurnThen(father->GetRotation(), *rotation) : *rotation;
    // The exact identity (a spawn's usual turn) is its own normalisation.
    const Quaternionf localRotation = IsExactIdentity(turn) ? turn : NormalizeSafeRotation(turn);
    transform.SetLocalPositionAndRotation(localPosition, localRotation);
}
void Transform_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetLocalEulerAngles(kBindingEulerOrder);
}
void Transform_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalEulerAngles(*value, kBindingEulerOrder);
}
void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* out)
{
    *out = Self(self).GetRotation();
}
void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}
void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* out)
{
    std::memcpy(out, &Self(self).GetLocalRotation(), sizeof(Quaternionf));
}
void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetLocalScale();
}
void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return WrapperOf(Self(self).GetParent());
}
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    transform.SetParent(static_cast<Transform*>(ScriptingObjectGetCachedPtr(parent)), kWorldPositionStays);
}
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int32_t worldPositionStays)
{
    Transform& transform = Self(self);
    transform.SetParent(static_cast<Transform*>(ScriptingObjectGetCachedPtr(parent)),
                        worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    Matrix4x4f matrix = Self(self).GetWorldToLocalMatrix();
    std::memcpy(out, &matrix, sizeof(Matrix4x4f));
}
void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    Matrix4x4f matrix = Self(self).GetLocalToWorldMatrix();
    std::memcpy(out, &matrix, sizeof(Matrix4x4f));
}

void Transform_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction,
                                                Vector3f* out)
{
    *out = Self(self).TransformDirection(*direction);
}
void Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    *out = Self(self).TransformPoint(*point);
}
void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point,
                                                   Vector3f* out)
{
    *out = Self(self).InverseTransformPoint(*point);
}

int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return Self(self).GetChildCount();
}
void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    Self(self).SetSiblingIndex(0, true);
}
ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform& transform = Self(self);
    EngineString path = ScriptingStringToUTF8(&name);
    return WrapperOf(transform.FindRelative(path.c_str(), false));
}
int32_t Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    Transform& ancestor = GetBindingReceiver<Transform>(parent);
    return transform.IsChildOf(&ancestor) ? 1 : 0;
}
ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    if (index < 0 || index >= transform.GetChildCount())
        ScriptingRaiseEngineException("Transform child out of bounds");
    return WrapperOf(transform.GetChild(index));
}

const ScriptingBindingEntry kTransformBindings[] = {
    TAVRO_BINDING(Transform, INTERNAL_get_position),
    TAVRO_BINDING(Transform, INTERNAL_set_position),
    TAVRO_BINDING(Transform, INTERNAL_get_localPosition),
    TAVRO_BINDING(Transform, INTERNAL_set_localPosition),
    TAVRO_BINDING(Transform, INTERNAL_SetLocalPositionAndScale),
    TAVRO_BINDING(Transform, INTERNAL_CALL_SetLocalPositionAndUniformScale),
    TAVRO_BINDING(Transform, INTERNAL_SetLocalPositionAndRotation),
    TAVRO_BINDING(Transform, INTERNAL_CALL_RotateLocally),
    TAVRO_BINDING(Transform, INTERNAL_CALL_RotateLocallyAboutZ),
    TAVRO_BINDING(Transform, INTERNAL_CALL_MoveAndRotateLocally),
    TAVRO_BINDING(Transform, INTERNAL_CALL_MoveAndRotateLocallyAboutZ),
    TAVRO_BINDING(Transform, INTERNAL_CALL_MoveScaleAndRotateLocally),
    TAVRO_BINDING(Transform, INTERNAL_CALL_MoveScaleAndRotateLocallyAboutZ),
    TAVRO_BINDING(Transform, INTERNAL_CALL_MoveUniformScaleAndRotateLocallyAboutZKept),
    TAVRO_BINDING(Transform, INTERNAL_SetPositionAndRotation),
    TAVRO_BINDING(Transform, INTERNAL_get_localEulerAngles),
    TAVRO_BINDING(Transform, INTERNAL_set_localEulerAngles),
    TAVRO_BINDING(Transform, INTERNAL_get_rotation),
    TAVRO_BINDING(Transform, INTERNAL_set_rotation),
    TAVRO_BINDING(Transform, INTERNAL_get_localRotation),
    TAVRO_BINDING(Transform, INTERNAL_set_localRotation),
    TAVRO_BINDING(Transform, INTERNAL_get_localScale),
    TAVRO_BINDING(Transform, INTERNAL_set_localScale),
    TAVRO_BINDING(Transform, get_parentInternal),
    TAVRO_BINDING(Transform, set_parentInternal),
    TAVRO_BINDING(Transform, SetParent),
    TAVRO_BINDING(Transform, INTERNAL_get_worldToLocalMatrix),
    TAVRO_BINDING(Transform, INTERNAL_get_localToWorldMatrix),
    TAVRO_BINDING(Transform, INTERNAL_CALL_TransformDirection),
    TAVRO_BINDING(Transform, INTERNAL_CALL_TransformPoint),
    TAVRO_BINDING(Transform, INTERNAL_CALL_InverseTransformPoint),
    TAVRO_BINDING(Transform, get_childCount),
    TAVRO_BINDING(Transform, SetAsFirstSibling),
    TAVRO_BINDING(Transform, Find),
    TAVRO_BINDING(Transform, IsChildOf),
    TAVRO_BINDING(Transform, GetChild),
};

// ---- RectTransform

RectTransform& Rect(ScriptingObjectPtr self)
{
    return GetBindingReceiver<RectTransform>(self);
}

void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    *out = Rect(self).GetRect();
}
void RectTransform_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchorMin();
}
void RectTransform_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchorMin(*value);
}
void RectTransform_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchorMax();
}
void RectTransform_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchorMax(*value);
}
void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchoredPosition();
}
void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchoredPosition(*value);
}
void RectTransform_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetSizeDelta();
}
void RectTransform_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetSizeDelta(*value);
}
void RectTransform_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetPivot();
}
void RectTransform_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetPivot(*value);
}

const ScriptingBindingEntry kRectTransformBindings[] = {
    TAVRO_BINDING(RectTransform, INTERNAL_get_rect),
    TAVRO_BINDING(RectTransform, INTERNAL_get_anchorMin),
    TAVRO_BINDING(RectTransform, INTERNAL_set_anchorMin),
    TAVRO_BINDING(RectTransform, INTERNAL_get_anchorMax),
    TAVRO_BINDING(RectTransform, INTERNAL_set_anchorMax),
    TAVRO_BINDING(RectTransform, INTERNAL_get_anchoredPosition),
    TAVRO_BINDING(RectTransform, INTERNAL_set_anchoredPosition),
    TAVRO_BINDING(RectTransform, INTERNAL_get_sizeDelta),
    TAVRO_BINDING(RectTransform, INTERNAL_set_sizeDelta),
    TAVRO_BINDING(RectTransform, INTERNAL_get_pivot),
    TAVRO_BINDING(RectTransform, INTERNAL_set_pivot),
};
} // namespace

ScriptingBindingTable GetTransformBindings()
{
    return {kTransformBindings, int(sizeof(kTransformBindings) / sizeof(kTransformBindings[0]))};
}

ScriptingBindingTable GetRectTransformBindings()
{
    return {kRectTransformBindings, int(sizeof(kRectTransformBindings) / sizeof(kRectTransformBindings[0]))};
}
