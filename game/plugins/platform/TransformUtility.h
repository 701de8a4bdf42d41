#pragma once
// The hierarchy path of a transform: every object's name from the root
// down, each after the separator.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class TransformUtility final : public pravik::Object
{
    PRAVIK_OBJECT(TransformUtility, pravik::Object)
public:
    static constexpr const char* kPartSeparator = "/";

    // None for a none or destroyed transform.
    static System::String* GetPath(TavroEngine::Transform* transform);
};

} // namespace game
