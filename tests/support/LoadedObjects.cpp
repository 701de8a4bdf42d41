#include "tests/support/LoadedObjects.h"

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"

void DeleteLoadedObjects()
{
    std::vector<Object*> objects;
    for (const auto& entry : *GetInstanceIDMap())
        if (entry.first > 0 && entry.second != nullptr)
            objects.push_back(entry.second);
    for (Object* object : objects)
        DeleteObjectLocked(object);
}
