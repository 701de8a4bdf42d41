/*
 * Holds the one IObjectPersistence in use and the do-nothing bodies of its methods.
 * SetObjectPersistence swaps the pointer that GetObjectPersistence dereferences, so callers reach
 * the interface's own empty answers until an implementation is installed.
 */
#include "runtime/foundation/object/ObjectPersistence.h"

namespace
{
constinit IObjectPersistence g_NoObjectPersistence;
// Constant initialization sets the pointer before any static constructor runs, so early callers
// already find the default.
constinit IObjectPersistence* g_ObjectPersistence = &g_NoObjectPersistence;
} // namespace

IObjectPersistence::~IObjectPersistence() = default;

void IObjectPersistence::MakeObjectUnpersistent(int32_t, int) {}

Object* IObjectPersistence::LoadObjectMainThread(int32_t)
{
    return nullptr;
}

Object* IObjectPersistence::LoadObjectThreaded(int32_t)
{
    return nullptr;
}

Object* IObjectPersistence::FindThreadedObject(int32_t)
{
    return nullptr;
}

bool IObjectPersistence::IsObjectAvailable(int32_t)
{
    return false;
}

FileAndPathID IObjectPersistence::InstanceIDToLocalReference(int32_t)
{
    return {};
}

int32_t IObjectPersistence::LocalReferenceToInstanceID(FileAndPathID)
{
    return 0;
}

IObjectPersistence& GetObjectPersistence()
{
    return *g_ObjectPersistence;
}

void SetObjectPersistence(IObjectPersistence* persistence)
{
    g_ObjectPersistence = persistence != nullptr ? persistence : &g_NoObjectPersistence;
}
