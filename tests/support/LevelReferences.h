#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// While it lives, the live objects a level is written from are stored under
// the local identifiers it gives them (file 0 is the level itself).
class LevelReferences : public IObjectPersistence
{
public:
    LevelReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~LevelReferences() override { SetObjectPersistence(m_Previous); }
    void Name(Object& object, int64_t local) { m_Locals[object.GetInstanceID()] = local; }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        auto it = m_Locals.find(instanceID);
        return it != m_Locals.end() ? FileAndPathID{0, it->second} : FileAndPathID{};
    }

private:
    IObjectPersistence* m_Previous;
    std::map<int32_t, int64_t> m_Locals;
};

// A level file of the live objects, each stored (and referred to by the
// others) under its place in the list plus one; empty when writing fails.
inline dynamic_array<uint8_t> WriteLevelOfObjects(const std::vector<Object*>& objects,
                                                  const SerializedFileWriter::Settings& settings = {})
{
    SerializedFileWriter writer(settings);
    {
        LevelReferences references;
        for (uint64_t i = 0; i < objects.size(); ++i)
            references.Name(*objects[i], int64_t(i + 1));
        for (uint64_t i = 0; i < objects.size(); ++i)
            writer.AddEngineObject(int64_t(i + 1), *objects[i]);
    }
    dynamic_array<uint8_t> file(kMemTempAlloc);
    if (!writer.Write(file))
        file.clear();
    return file;
}
