#pragma once
// What the engine UI library's class declarations share: the image its
// managed classes are declared in, and the method flags of their rows.
#include <cstdint>

#include "platform/pravik/Metadata.h"

namespace TavroEngine
{
inline constexpr const char* kUiImage = "TavroEngine.UI.dll";

inline constexpr uint16_t kUiPublicMethod = pravik::kMethodPublic;
inline constexpr uint16_t kUiVirtualMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
inline constexpr uint16_t kUiAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
} // namespace TavroEngine
