/*
 * Forwards static marker calls to the battle's live instance through the virtual Add and Restart,
 * so a derived class decides what a marker does and callers need no reference to it.
 */
#include "game/menus/MarkerManager.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

MarkerManager* MarkerManager::Instance = nullptr;

int32_t MarkerManager::AddMarker(int32_t type, TavroEngine::Vector2 position, float seconds)
{
    // op_Implicit is false for a destroyed object as well as for null, so a stale pointer is not
    // called.
    if (!TavroEngine::Object::op_Implicit(Instance))
        return -1;
    return Instance->Add(type, position, seconds);
}

void MarkerManager::RestartMarker(int32_t id, float seconds)
{
    // With no live instance the restart is dropped, and the caller gets no sign of it.
    if (TavroEngine::Object::op_Implicit(Instance))
        Instance->Restart(id, seconds);
}

namespace
{
pravik::FieldInfo kMarkerFields[] = {
    PRAVIK_STATIC_FIELD(MarkerManager, Instance, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerManager, nextId, pravik::kFieldPrivate),
};
pravik::MethodInfo kMarkerMethods[] = {
    PRAVIK_CTOR(MarkerManager, kPublicMethod),
    PRAVIK_METHOD(MarkerManager, AddMarker, kStaticMethod),
    PRAVIK_METHOD(MarkerManager, RestartMarker, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MarkerManager, {.image = kGameImage,
                                    .name = "MarkerManager",
                                    .fields = kMarkerFields,
                                    .methods = kMarkerMethods});

} // namespace game
