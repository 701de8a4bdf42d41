/*
 * Listens for particle collision messages on transforms and appends each one, as a pair of names,
 * to a global list that tests read back and that nothing here empties.
 */
#include "tests/particles/ParticleMessageRecorder.h"

#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
std::vector<RecordedParticleCollision> g_Collisions;
ParticleCollisionHook g_Hook = nullptr;

void Record(Object* receiver, int, MessageData& data)
{
    // The cast holds because the handler is registered for Transform's class.
    GameObject* gameObject = static_cast<Transform*>(receiver)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* other = static_cast<GameObject*>(data.pointerValue);
    // A message without another object is recorded with an empty name.
    g_Collisions.push_back({gameObject->GetName(), other != nullptr ? other->GetName() : ""});
    if (g_Hook != nullptr)
        g_Hook(*gameObject);
}

void AddRecorderHandler()
{
    AddMessageHandler(Transform::kClassID, kOnParticleCollision, &Record, kOnParticleCollision.parameterType);
}
} // namespace

EngineLibraryStartUp ParticleMessageRecorderStartUp()
{
    return EngineLibraryStartUp{nullptr, &AddRecorderHandler};
}

std::vector<RecordedParticleCollision>& RecordedParticleCollisions()
{
    return g_Collisions;
}

void SetParticleCollisionHook(ParticleCollisionHook hook)
{
    g_Hook = hook;
}
