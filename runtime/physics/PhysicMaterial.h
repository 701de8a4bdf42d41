#pragma once

#include "platform/physics3d/KitFoundation.h"
#include "runtime/foundation/object/NamedObject.h"

// The asset that gives 3-D colliders their friction and bounciness. Owns one
// kit material, made when the asset is loaded and kept in step with its values.
class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject, 134)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;

    // Writes the five values into a kit material (null: the own one).
    void ApplyTo(physkit::Material* material) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    physkit::Material* GetKitMaterial() const { return m_KitMaterial; }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    // Values change only by loading; these are for the loaders and the tests.
    void SetValues(float dynamicFriction, float staticFriction, float bounciness, int frictionCombine,
                   int bounceCombine);

private:
    int m_FrictionCombine = 0;
    int m_BounceCombine = 0;
    float m_DynamicFriction = 0.6f;
    float m_StaticFriction = 0.6f;
    float m_Bounciness = 0;
    physkit::Material* m_KitMaterial = nullptr;
};
