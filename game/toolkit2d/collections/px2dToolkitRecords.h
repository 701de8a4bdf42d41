#pragma once
// Small stored types of the toolkit that carry data but no behaviour of their
// own.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"
#include "platform/pravik/String.h"

namespace game
{

// One asset resolution and its scale.
class px2dPlatformScale final : public pravik::Object
{
    PRAVIK_OBJECT(px2dPlatformScale, pravik::Object)
public:
    void Ctor()
    {
        platformName = System::String::Empty();
        platformScale = 1.0f;
    }
    void Ctor(System::String* name, float scale)
    {
        platformName = name;
        platformScale = scale;
    }

    System::String* platformName;
    float platformScale;
};

// A marker the scene editor draws; both of its messages do nothing at run time.
class px2dEditorMarker final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dEditorMarker, TavroEngine::PravikBehaviour)
public:
    void OnDrawGizmos() {}
    void OnDrawGizmosSelected() {}
};

// A stored note that nothing at run time reads.
class px2dEditorNote final : public pravik::Object
{
    PRAVIK_OBJECT(px2dEditorNote, pravik::Object)
public:
    void Ctor() { text = System::String::Empty(); }

    System::String* text;
};

// An asset with nothing but its construction.
class px2dEmptyAsset final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(px2dEmptyAsset, TavroEngine::ScriptableObject)
public:
    void Ctor() { TavroEngine::ScriptableObject::Ctor(); }
};

} // namespace game
