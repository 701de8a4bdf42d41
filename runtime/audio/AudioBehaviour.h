#pragma once

#include "runtime/scene/Behaviour.h"

// The base of the audio components. They are not in the behaviour managers:
// the audio manager calls their Update each frame and their FixedUpdate each
// fixed step while they are on its lists.
class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, 180)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~AudioBehaviour() override;

    // When a source or listener takes its velocity.
    enum VelocityUpdateMode : int32_t
    {
        kVelocityUpdateAuto = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2,
    };
};
