#include "runtime/audio/AudioBehaviour.h"

#include "runtime/foundation/object/ClassTable.h"

IMPLEMENT_OBJECT_CLASS(AudioBehaviour, nullptr, nullptr, nullptr)

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
AudioBehaviour::~AudioBehaviour() = default;
