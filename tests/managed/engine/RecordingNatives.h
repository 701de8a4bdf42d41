#pragma once
// Natives that record their calls, registered under the engine interface's
// binding names in place of the bridge's for the unit tests of the managed
// classes. Registered once per program, before any wrapper resolves; each
// test clears the log and sets what the natives hand back.
#include <string>
#include <vector>

#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Object.h"

namespace managed_tests
{

// A transform as the recording natives keep it: the managed transform's
// cached pointer points at one. Rotation only, no parent.
struct FakeTransform
{
    TavroEngine::Vector3 position{}; // a value type: zero only when asked
    TavroEngine::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t childCount = 0;
    int32_t childCountReads = 0;
};

struct NativeRecord
{
    std::vector<std::string> calls;          // "Object::Destroy(id 7, 0)"
    pravik::Object* result = nullptr;        // what the object-returning natives give
    pravik::Object* componentSlot = nullptr; // what the fast lookups write into the caller's slot
    pravik::Object* gameObject = nullptr;    // a component's game object
};

// Registers the natives (first call) and clears the record.
NativeRecord& RecordingNatives();

} // namespace managed_tests
