#pragma once

#include "runtime/foundation/object/NamedObject.h"

// The asset that gives 2-D colliders their surface response. The library
// mixes two fixtures' values when their contact begins: friction as the
// geometric mean, bounciness as the larger one.
class PhysicsMaterial2D : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject, 62)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsMaterial2D() override;

    void CheckConsistency() override;
    void Reset() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    // Values change only by loading; these are for the loaders and the tests.
    void SetValues(float friction, float bounciness);

private:
    float m_Friction = 0;
    float m_Bounciness = 0;
};
