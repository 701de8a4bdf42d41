#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/physics/RendererBounds.h"
#include "runtime/scene/Behaviour.h"

class b2Body;
class b2Fixture;
class b2Shape;
class GameObject;
struct b2FixtureDef;
class Rigidbody2D;

// What the last build of a collider's shapes gave.
enum ColliderShapeState : int32_t
{
    kShapeStateNone = 0,         // no build since the shapes were last destroyed
    kShapeStateFailed = 1,       // nothing could be built: no fixture
    kShapeStatePiecesDropped = 2 // a polygon lost some of its pieces
};

// The base of the 2-D collider kinds. Owns the collider's fixtures, all on one
// body: the collider's own rigid body's, the nearest active ancestor's, or
// the world's static ground body; keeps them in step with the component, its
// game object, its transform, its material and its rigid body. The kinds
// only turn their geometry into shapes.
class Collider2D : public Behaviour
{
    DECLARE_OBJECT_CLASS(Collider2D, Behaviour, 53)
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    ~Collider2D() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }

    // Sizes the shape to the game object's renderer (a component added at run time).
    virtual void FitToRenderer() {}
    // Builds the kind's shapes on the body GetBodyAndShapeMatrix picks.
    virtual void CreateShapes(Rigidbody2D* excluded) = 0;

    // ---- the shapes
    void RecreateShapes(bool changed, Rigidbody2D* excluded);
    void DestroyShapes(bool changed);
    // The body the fixtures go on and the matrix from collider space to that body's space.
    b2Body* GetBodyAndShapeMatrix(Rigidbody2D* excluded, Matrix4x4f& matrix, Vector3f& bodyScale) const;
    // The common tail of every build: one fixture per shape (or the one in the
    // definition when shapes is null).
    void CreateFixtures(const Matrix4x4f& matrix, const Vector3f& bodyScale, b2FixtureDef& def, b2Body* body,
                        const b2Shape* const* shapes, int shapeCount);
    void RefilterShapes();
    void WakeTouchingBodies();
    // Drops the fixture pointers without touching the library: their body is being destroyed.
    void ForgetFixtures();
    bool HasFixtures() const { return !m_Fixtures.empty(); }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    b2Body* GetShapeBody() const;
    int32_t GetShapeState() const { return m_ShapeState; }
    void SetShapeState(int32_t state) { m_ShapeState = state; }
    const Matrix4x4f& GetShapeMatrix() const { return m_ShapeMatrix; }

    // ---- properties
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;
    void SetMaterial(int32_t instanceID);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);

    // ---- queries
    // The rigid body whose body holds the fixtures; with search, else the game
    // object's own or the nearest up the parents.
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    bool OverlapPoint(const Vector2f& point) const;
    // The world z of the game object: the collider's depth for the queries.
    float GetDepth() const;

    // ---- messages
    void OnTransformChanged(uint32_t flags);
    void OnComponentAdded(Component* component);
    void OnComponentRemoved(Component* component);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // Maps a shape point of the collider (offset added) into body space.
    static Vector2f MapPoint(const Matrix4x4f& matrix, const Vector2f& point);

    float m_Density = 1;
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    Vector2f m_Offset;

private:
    void ApplyMaterialToShapes();

    dynamic_array<b2Fixture*> m_Fixtures;
    int32_t m_ShapeState = kShapeStateNone;
    Matrix4x4f m_ShapeMatrix;
    Vector3f m_BodyScale;
    Component* m_Effector = nullptr;
};

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density", 1);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

// The fixture definition every build starts from (the library's defaults
// with friction 0.2).
void InitializeFixtureDef2D(b2FixtureDef& def);
