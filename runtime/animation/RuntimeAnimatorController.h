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

// One entry of a controller's behaviour map: the behaviours of a state
// (key: its full path hash) or state machine (its path hash) on a layer, as
// a range of the behaviour index list. Sorted by key, then layer.
struct StateMachineBehaviourRange
{
    uint32_t key;
    int32_t layer;
    uint32_t first;
    uint32_t count;
};

// What the controller playable asks of the controller it runs: its compiled
// constant, the set of values its clips animate, the clips themselves and
// its state-machine behaviours.
class AnimatorControllerData
{
public:
    virtual ~AnimatorControllerData() = default;
    virtual const kinrova::ControllerConstant* GetControllerConstant() const = 0;
    virtual const AnimationSet* GetAnimationSet() const = 0;
    // The instance IDs of the clips the controller's states play.
    virtual void GetClipInstanceIDs(dynamic_array<int32_t>& out) const = 0;
    // The behaviour prototypes' instance IDs, in the order the index list names them.
    virtual void GetBehaviourPrototypes(dynamic_array<int32_t>& out) const { (void)out; }
    virtual const StateMachineBehaviourRange* GetBehaviourMap(uint32_t& count) const
    {
        count = 0;
        return nullptr;
    }
    virtual const uint32_t* GetBehaviourIndices(uint32_t& count) const
    {
        count = 0;
        return nullptr;
    }
};

// The controller an animator plays. No concrete controller class is
// registered in the player; a data source that has one derives from it.
class RuntimeAnimatorController : public NamedObject, public AnimatorControllerData
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)
    DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;
};

// The controller data of an object: a controller, or any engine object that
// also derives from AnimatorControllerData (null otherwise).
inline const AnimatorControllerData* GetAnimatorControllerData(const Object* object)
{
    return dynamic_cast<const AnimatorControllerData*>(object);
}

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
