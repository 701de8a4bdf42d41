#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/PersistenceHooks.h"

// While it lives, the live objects a level is written from are stored under
// the local identifiers it gives them (file 0 is the level itself).
class LevelReferences : public PersistenceHooks
{
public:
    LevelReferences() : m_Previous(&GetPersistenceHooks()) { SetPersistenceHooks(this); }
    ~LevelReferences() override { SetPersistenceHooks(m_Previous); }
    void Name(Object& object, int64_t local) { m_Locals[object.GetInstanceID()] = local; }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        auto it = m_Locals.find(instanceID);
        return it != m_Locals.end() ? FileAndPathID{0, it->second} : FileAndPathID{};
    }

private:
    PersistenceHooks* m_Previous;
    std::map<int32_t, int64_t> m_Locals;
};
