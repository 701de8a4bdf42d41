#pragma once
// TavroEngine.SendMouseEvents: turns the pointer and mouse button 0 into
// messages to the game objects under it. Once a frame the engine calls
// DoSendMouseEvents(1) by name; each camera showing the pointer is asked
// three ways what lies under it (its GUI layer, a 3-D and a 2-D ray), one
// record per way, and the records are compared with the last frame's and
// with the one taken when the button went down.
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{

class SendMouseEvents final : public pravik::Object
{
    PRAVIK_OBJECT(SendMouseEvents, pravik::Object)
public:
    // What one way found through one camera. Reference fields: the record
    // has no native form.
    struct HitInfo
    {
        GameObject* target;
        Camera* camera;

        // target.SendMessage(name, null, DontRequireReceiver).
        void SendMessage(System::String* name) const;
        // Both fields are live engine objects.
        static bool op_Implicit(HitInfo exists);
        // Equal targets and equal cameras under the engine-object rule.
        static bool Compare(HitInfo lhs, HitInfo rhs);
    };

    // Slots of the three record arrays.
    static constexpr int32_t kGUILayerHit = 0;
    static constexpr int32_t kRaycast3DHit = 1;
    static constexpr int32_t kRaycast2DHit = 2;

    // The engine's: the next DoSendMouseEvents runs no hit tests.
    static void SetMouseMoved();
    // The engine's, once a frame with 1: cameras that render into a texture
    // are then skipped.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    static void SendHitEvents(int32_t i, HitInfo hit);

    static void StaticConstructor();

    static bool mouseUsed;
    static pravik::Array<HitInfo>* lastHit;
    static pravik::Array<HitInfo>* mouseDownHit;
    static pravik::Array<HitInfo>* currentHit;
    // Made anew only when the number of cameras changes.
    static pravik::Array<Camera*>* cameras;
    // The seven message names, made once.
    static pravik::Array<System::String*>* messageNames;
};
PRAVIK_VALUE_TYPE(SendMouseEvents::HitInfo);

} // namespace TavroEngine
