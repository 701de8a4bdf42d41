#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// A named native message that engine objects send to the components of a
// game object. Messages get consecutive IDs at start-up by the alphabetical
// order of their names; until then (and for left-out messages) the ID is -1.
struct MessageIdentifier
{
    // Options bits.
    enum Options : int32_t
    {
        kSendToScripts = 1,         // delivered through a class's default handler (scripts receive it)
        kDontNumber = 2,            // left out of the numbering; cannot be sent
        kSkipDisabledBehaviours = 4 // the script behaviour's default handler skips disabled behaviours
    };

    // Parameter type codes besides class IDs of engine objects.
    enum ParameterType : int32_t
    {
        kNoParameter = 0,
        kIntParameter = 100000,
        kBoolParameter = 100001,
        kFloatParameter = 100002,
        kManagedObjectParameter = 100003,
        kCollisionParameter = 100004,
        kCollision2DParameter = 100007,
    };

    const char* name;
    const char* parameterClassName; // managed type of the parameter, or null
    int32_t messageID;
    int32_t parameterType;
    int32_t options;
};

// What a message carries: its parameter type and the value that type names.
struct MessageData
{
    int32_t type = 0;
    union
    {
        int32_t intValue;
        bool boolValue;
        float floatValue;
        void* pointerValue;
    };
    MessageData() : pointerValue(nullptr) {}
};

// The global list of every message identifier, in list order. The built-in
// messages are in it from the start; other identifiers join with
// RegisterMessageIdentifier before the messages are numbered.
class MessageList
{
public:
    int Count() const { return int(m_Items.size()); }
    MessageIdentifier* At(int index) const { return m_Items[uint64_t(index)]; }
    void Append(MessageIdentifier* identifier) { m_Items.push_back(identifier); }
    void Clear() { m_Items.clear_dealloc(); }

private:
    dynamic_array<MessageIdentifier*> m_Items{kMemPermanent};
};
// The process-wide list (built-in messages first; made on first use).
const MessageList& GetMessageList();
void RegisterMessageIdentifier(MessageIdentifier& identifier);
// Frees the list (static cleanup); the next use starts over with the built-ins.
void CleanupMessageList();

// The built-in messages, in list order.
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnTransformChanged;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTransformChildrenChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnDidModifyMeshValidity;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDestroyedComponent;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kOnAnimatorMove;
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnDidModifyAudioMixer;
extern MessageIdentifier kOnChangeAudioMixerFloat;
extern MessageIdentifier kOnChangeAudioMixerMute;
extern MessageIdentifier kOnChangeAudioMixerSolo;
extern MessageIdentifier kOnChangeAudioMixerBypassGroupEffects;
extern MessageIdentifier kOnChangeAudioMixerBypassSingleEffect;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnMovieEvent;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnDidDeleteBillboard;
extern MessageIdentifier kOnDidModifyBillboardBounds;
extern MessageIdentifier kOnUpdateCollider2D;
