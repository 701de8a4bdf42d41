#pragma once
// TavroEngine.Transform: position, rotation and scale of a game object, its
// place in the hierarchy and conversions between local and world space. All
// state is native; the managed side composes: property pairs over
// by-reference bindings, Translate and Rotate, the warning when a rectangle
// transform is re-parented through the plain parent property, and the child
// enumerator.
#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Matrix4x4.h"
#include "platform/pravik/Interfaces.h"

namespace TavroEngine
{

class Transform;

// The half-angle sine and cosine of the last turn about z a caller made
// through it, for the degrees (their bits) it was made for: a particle
// spinning in the air turns by the same step frame after frame, and its
// turns then reuse them. The engine fills it; a NaN's bits mean none kept.
struct KeptTurnAboutZ
{
    uint32_t degreesBits = 0x7FC00000u;
    float sine = 0.0f;
    float cosine = 1.0f;
};
static_assert(sizeof(KeptTurnAboutZ) == 12);

// The bindings of the writes a sprite, a particle or a debris piece makes
// every frame, seen by the callers of the members below, which call them in
// line.
namespace transform_bindings
{
inline Binding<void(Transform*, Vector3&)>
    s_SetLocalPosition("TavroEngine.Transform::INTERNAL_set_localPosition(TavroEngine.Vector3&)");
inline Binding<void(Transform*, Vector3&)>
    s_SetLocalScale("TavroEngine.Transform::INTERNAL_set_localScale(TavroEngine.Vector3&)");
inline Binding<void(Transform*, Vector3&, Vector3&)> s_SetLocalPositionAndScale(
    "TavroEngine.Transform::INTERNAL_SetLocalPositionAndScale(TavroEngine.Vector3&,TavroEngine.Vector3&)");
inline Binding<void(Transform*, Vector3&, Vector3&)> s_MoveAndRotateLocally(
    "TavroEngine.Transform::INTERNAL_CALL_MoveAndRotateLocally(TavroEngine.Vector3&,TavroEngine.Vector3&)");
inline Binding<void(Transform*, float)>
    s_RotateLocallyAboutZ("TavroEngine.Transform::INTERNAL_CALL_RotateLocallyAboutZ(System.Single)");
inline Binding<void(Transform*, Vector3&, float)> s_MoveAndRotateLocallyAboutZ(
    "TavroEngine.Transform::INTERNAL_CALL_MoveAndRotateLocallyAboutZ(TavroEngine.Vector3&,System.Single)");
inline Binding<void(Transform*, float, float, float, float, float, KeptTurnAboutZ&)>
    s_MoveUniformScaleAndRotateLocallyAboutZKept(
        "TavroEngine.Transform::INTERNAL_CALL_MoveUniformScaleAndRotateLocallyAboutZKept(System.Single,"
        "System.Single,System.Single,System.Single,System.Single,TavroEngine.KeptTurnAboutZ&)");
inline Binding<void(Transform*, float, float, float, float)> s_SetLocalPositionAndUniformScale(
    "TavroEngine.Transform::INTERNAL_CALL_SetLocalPositionAndUniformScale(System.Single,System.Single,"
    "System.Single,System.Single)");
inline Binding<void(Transform*, Vector3&, Vector3&, Vector3&)>
    s_MoveScaleAndRotateLocally("TavroEngine.Transform::INTERNAL_CALL_MoveScaleAndRotateLocally(TavroEngine."
                                "Vector3&,TavroEngine.Vector3&,"
                                "TavroEngine.Vector3&)");
inline Binding<void(Transform*, Vector3&, Vector3&, float)> s_MoveScaleAndRotateLocallyAboutZ(
    "TavroEngine.Transform::INTERNAL_CALL_MoveScaleAndRotateLocallyAboutZ(TavroEngine.Vector3&,"
    "TavroEngine.Vector3&,System.Single)");
} // namespace transform_bindings

enum class Space : int32_t
{
    World = 0,
    Self = 1,
};
PRAVIK_ENUM(Space);

class Transform : public Component
{
    PRAVIK_OBJECT(Transform, Component)
public:
    // Walks the children by index, reading the child count at every step, so
    // children added or removed during the walk are seen as they are then.
    class Enumerator final : public pravik::Object, public System::Collections::IEnumerator
    {
        PRAVIK_OBJECT(Enumerator, pravik::Object)
    public:
        void Ctor(Transform* outerTransform)
        {
            pravik::Object::Ctor();
            outer = outerTransform;
            currentIndex = -1;
        }
        // GetChild(currentIndex): before the first MoveNext or after the last
        // one this raises the engine's out-of-bounds exception.
        pravik::Object* get_Current() override;
        bool MoveNext() override;
        void Reset() override { currentIndex = -1; }

        Transform* outer;
        int32_t currentIndex;
    };

    // How far from its start the engine transform keeps its local values
    // and what a write of them asks of its notice: one line, which a caller
    // about to write may ask for ahead (a test holds it to the engine's).
    static constexpr uintptr_t kEngineValuesAt = 128;

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value) { transform_bindings::s_SetLocalPosition(this, value); }
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    // The world rotation applied to (0, 0, 1).
    Vector3 get_forward();
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value) { transform_bindings::s_SetLocalScale(this, value); }
    // Both local values at once, each stored as its own setter stores it,
    // with one change notice.
    void SetLocalPositionAndScale(Vector3 position, Vector3 scale)
    {
        transform_bindings::s_SetLocalPositionAndScale(this, position, scale);
    }
    // SetLocalPositionAndScale(position, (scale, scale, scale)), its kind
    // asked of the one number.
    void SetLocalPositionAndUniformScale(Vector3 position, float scale)
    {
        transform_bindings::s_SetLocalPositionAndUniformScale(this, position.x, position.y, position.z,
                                                              scale);
    }
    void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);
    // The local position set and the transform turned about its own axes in
    // one write, as set_localPosition then Rotate(eulerAngles) would leave
    // it, with one change notice.
    void MoveAndRotate(Vector3 localPosition, Vector3 eulerAngles)
    {
        if (eulerAngles.x == 0.0f && eulerAngles.y == 0.0f)
            transform_bindings::s_MoveAndRotateLocallyAboutZ(this, localPosition, eulerAngles.z);
        else
            transform_bindings::s_MoveAndRotateLocally(this, localPosition, eulerAngles);
    }
    // MoveAndRotate with the local scale set too, as set_localScale would
    // set it, with one change notice.
    void MoveScaleAndRotate(Vector3 localPosition, Vector3 localScale, Vector3 eulerAngles)
    {
        if (eulerAngles.x == 0.0f && eulerAngles.y == 0.0f)
            transform_bindings::s_MoveScaleAndRotateLocallyAboutZ(this, localPosition, localScale,
                                                                  eulerAngles.z);
        else
            transform_bindings::s_MoveScaleAndRotateLocally(this, localPosition, localScale, eulerAngles);
    }
    // MoveScaleAndRotate(localPosition, (scale, scale, scale), (0, 0,
    // degrees)), the same bits, with the turn's sine and cosine kept in kept
    // between turns.
    void MoveScaleAndSpin(Vector3 localPosition, float scale, float degrees, KeptTurnAboutZ& kept)
    {
        transform_bindings::s_MoveUniformScaleAndRotateLocallyAboutZKept(
            this, localPosition.x, localPosition.y, localPosition.z, scale, degrees, kept);
    }
    // The world position and rotation, as set_position then set_rotation
    // store them, with one change notice.
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Transform* get_parent() { return get_parentInternal(); }
    // Warns first when this is exactly a TavroEngine.RectTransform; re-parents
    // in every case (null: to the scene root), keeping the world position.
    void set_parent(Transform* value);
    Transform* get_parentInternal();
    void set_parentInternal(Transform* value);
    void SetParent(Transform* parent) { SetParent(parent, true); }
    // true keeps the world position, rotation and scale; false the local values.
    void SetParent(Transform* parent, bool keepWorldValues);
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();

    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation) { Translate(translation, Space::Self); }
    void Translate(float x, float y, float z) { Translate(x, y, z, Space::Self); }
    void Translate(float x, float y, float z, Space relativeTo) { Translate(Vector3(x, y, z), relativeTo); }
    void Rotate(Vector3 eulerAngles, Space relativeTo);
    void Rotate(Vector3 eulerAngles)
    {
        if (eulerAngles.x == 0.0f && eulerAngles.y == 0.0f)
            transform_bindings::s_RotateLocallyAboutZ(this, eulerAngles.z);
        else
            Rotate(eulerAngles, Space::Self);
    }
    // A turn about z alone (a sprite's spin) crosses with its one angle.
    void Rotate(float x, float y, float z)
    {
        if (x == 0.0f && y == 0.0f)
            transform_bindings::s_RotateLocallyAboutZ(this, z);
        else
            Rotate(Vector3(x, y, z), Space::Self);
    }
    void Rotate(float x, float y, float z, Space relativeTo) { Rotate(Vector3(x, y, z), relativeTo); }

    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    static void INTERNAL_CALL_TransformDirection(Transform* self, Vector3& direction, Vector3& result);
    static void INTERNAL_CALL_TransformPoint(Transform* self, Vector3& position, Vector3& result);
    static void INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3& position, Vector3& result);

    int32_t get_childCount();
    void SetAsFirstSibling();
    Transform* Find(System::String* name);
    bool IsChildOf(Transform* parent);
    Transform* FindChildByName(System::String* name) { return Find(name); }
    System::Collections::IEnumerator* GetEnumerator();
    Transform* GetChild(int32_t index);

    static constexpr const char* kRectTransformParentWarning =
        "RectTransform re-parented through the parent property, which keeps its world values; "
        "SetParent(parent, false) keeps its local layout instead.";
};

} // namespace TavroEngine
