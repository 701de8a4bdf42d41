/*
 * Holds the current PersistenceHooks and the base class's empty answers: null objects, false, a
 * default reference and ID 0. GetPersistenceHooks hands out whatever SetPersistenceHooks last
 * installed, or the base instance.
 */
#include "runtime/foundation/object/PersistenceHooks.h"

namespace
{
PersistenceHooks g_NullPersistenceHooks;
PersistenceHooks* g_PersistenceHooks = &g_NullPersistenceHooks;
} // namespace

PersistenceHooks::~PersistenceHooks() = default;

void PersistenceHooks::MakeObjectUnpersistent(int32_t, int) {}

Object* PersistenceHooks::LoadObjectMainThread(int32_t)
{
    return nullptr;
}

Object* PersistenceHooks::LoadObjectThreaded(int32_t)
{
    return nullptr;
}

Object* PersistenceHooks::FindThreadedObject(int32_t)
{
    return nullptr;
}

bool PersistenceHooks::IsObjectAvailable(int32_t)
{
    return false;
}

FileAndPathID PersistenceHooks::InstanceIDToLocalReference(int32_t)
{
    return {};
}

int32_t PersistenceHooks::LocalReferenceToInstanceID(FileAndPathID)
{
    return 0;
}

PersistenceHooks& GetPersistenceHooks()
{
    return *g_PersistenceHooks;
}

void SetPersistenceHooks(PersistenceHooks* hooks)
{
    // Null is replaced by the base instance, so the getter can dereference the pointer without a
    // test.
    g_PersistenceHooks = hooks != nullptr ? hooks : &g_NullPersistenceHooks;
}
