#pragma once
// What the engine interface's class declarations share: the image they live
// in and the method flags of their metadata rows.
#include <cstdint>

#include "managed/engine/math/VectorMath.h"

namespace TavroEngine
{

inline constexpr const char* kEngineImage = "TavroEngine.dll";

inline constexpr uint16_t kStaticMethod = pravik::kMethodPublic | pravik::kMethodStatic;
inline constexpr uint16_t kPrivateStatic = pravik::kMethodPrivate | pravik::kMethodStatic;
inline constexpr uint16_t kStaticOperator = kStaticMethod | pravik::kMethodSpecialName;
inline constexpr uint16_t kStaticAccessor = kStaticMethod | pravik::kMethodSpecialName;
inline constexpr uint16_t kVirtualMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
inline constexpr uint16_t kConstructorMethod =
    pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;

} // namespace TavroEngine
