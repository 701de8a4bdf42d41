#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/NamedObject.h"

struct AnimationSet;
namespace kinrova
{
struct AvatarConstant;
struct ControllerConstant;
} // namespace kinrova

// The controller an animator plays: its compiled constant, the set of values
// its clips animate and the clips themselves. No concrete controller class is
// registered in the player; a data source that has one derives from it.
class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)
    DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    virtual const kinrova::ControllerConstant* GetControllerConstant() const = 0;
    virtual const AnimationSet* GetAnimationSet() const = 0;
    // The instance IDs of the clips the controller's states play.
    virtual void GetClipInstanceIDs(dynamic_array<int32_t>& out) const = 0;
};

// What an avatar asset gives the animators that use it. No avatar class is
// registered in the player: a reference to one resolves only to an engine
// object that also derives from this.
class Avatar
{
public:
    static constexpr const char* GetClassStringStatic() { return "Avatar"; }
    virtual ~Avatar() = default;
    // Null when the asset has no compiled constant.
    virtual const kinrova::AvatarConstant* GetAvatarConstant() const = 0;
};
