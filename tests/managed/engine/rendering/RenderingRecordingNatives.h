#pragma once
// Natives that record the rendering wrappers' calls, registered in place of
// the bridge's under the same binding names. Each test starts with
// RenderingNatives(), which registers them once and clears the record.
#include <string>
#include <vector>

#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector4.h"
#include "platform/pravik/Object.h"

namespace managed_tests
{

struct RenderingRecord
{
    std::vector<std::string> calls;        // "Material::SetFloat(7, 3)"
    int32_t nextPropertyID = 100;          // PropertyToID hands out increasing IDs
    TavroEngine::Vector4 scaleAndOffset{}; // what the scale-and-offset getter writes
    int32_t width = 16;                    // the texture size getters
    int32_t height = 4;
    pravik::Object* result = nullptr; // what the object-returning natives give
};

RenderingRecord& RenderingNatives();

// The last call recorded, "" when none.
std::string LastCall();

} // namespace managed_tests
