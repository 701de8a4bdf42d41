/*
 * Defines the engine's built-in messages as global records and keeps the process-wide list that
 * gathers them for numbering. The records are plain aggregates with constant initializers, so
 * their addresses and contents are ready before any constructor of a static object runs. List()
 * builds the list on first use from kBuiltInMessages; GetMessageList and RegisterMessageIdentifier
 * both go through it, so the built-ins come first whichever is called first. The list holds
 * pointers to the records, so an ID written through it is seen by code that names the global. A
 * static registration at the end ties creation and release to the initialization and cleanup
 * passes.
 */
#include "runtime/foundation/object/MessageIdentifier.h"

#include "runtime/foundation/statics/StaticInitialization.h"

namespace
{
// Aliases for the parameter type column of the table below; the values are those of the header's
// enum, so a row with kInt holds 100000.
constexpr int32_t kInt = MessageIdentifier::kIntParameter;
constexpr int32_t kBool = MessageIdentifier::kBoolParameter;
constexpr int32_t kFloat = MessageIdentifier::kFloatParameter;
constexpr int32_t kManaged = MessageIdentifier::kManagedObjectParameter;
constexpr int32_t kCollision = MessageIdentifier::kCollisionParameter;
constexpr int32_t kCollision2D = MessageIdentifier::kCollision2DParameter;
} // namespace

// The built-in messages in list order: name, parameter class name, ID (-1 until
// numbered), parameter type, options.
// clang-format off
MessageIdentifier kOnTriggerEnter                      = {"OnTriggerEnter",                       nullptr,                  -1, 56,           1};
MessageIdentifier kOnTriggerExit                       = {"OnTriggerExit",                        nullptr,                  -1, 56,           1};
MessageIdentifier kOnTriggerStay                       = {"OnTriggerStay",                        nullptr,                  -1, 56,           1};
// kCollision is 100004, while the 2D collision rows below carry kCollision2D, 100007: the two
// kinds of collision data have separate codes, so MessageData::type can tell them apart.
MessageIdentifier kOnCollisionEnter                    = {"OnCollisionEnter",                     nullptr,                  -1, kCollision,   1};
MessageIdentifier kOnCollisionExit                     = {"OnCollisionExit",                      nullptr,                  -1, kCollision,   1};
MessageIdentifier kOnCollisionStay                     = {"OnCollisionStay",                      nullptr,                  -1, kCollision,   1};
MessageIdentifier kOnCollisionEnter2D                  = {"OnCollisionEnter2D",                   nullptr,                  -1, kCollision2D, 1};
MessageIdentifier kOnCollisionExit2D                   = {"OnCollisionExit2D",                    nullptr,                  -1, kCollision2D, 1};
MessageIdentifier kOnCollisionStay2D                   = {"OnCollisionStay2D",                    nullptr,                  -1, kCollision2D, 1};
MessageIdentifier kOnTriggerEnter2D                    = {"OnTriggerEnter2D",                     nullptr,                  -1, 53,           1};
MessageIdentifier kOnTriggerExit2D                     = {"OnTriggerExit2D",                      nullptr,                  -1, 53,           1};
MessageIdentifier kOnTriggerStay2D                     = {"OnTriggerStay2D",                      nullptr,                  -1, 53,           1};
MessageIdentifier kOnJointBreak2D                      = {"OnJointBreak2D",                       nullptr,                  -1, 230,          1};
// Row order does not decide IDs. Numbering goes by the bytes of the name, so "OnJointBreak" sorts
// before "OnJointBreak2D" although its row comes after it.
MessageIdentifier kOnJointBreak                        = {"OnJointBreak",                         nullptr,                  -1, kFloat,       1};
// Options 0 leaves out kSendToScripts, so a class gets this message through a handler of its own
// and not through its default handler. The int of the payload travels in MessageData::intValue.
MessageIdentifier kOnTransformChanged                  = {"OnTransformChanged",                   nullptr,                  -1, kInt,         0};
// Parameter type 0 is kNoParameter: the message carries no value.
MessageIdentifier kOnBeforeTransformParentChanged      = {"OnBeforeTransformParentChanged",       nullptr,                  -1, 0,            1};
MessageIdentifier kOnTransformParentChanged            = {"OnTransformParentChanged",             nullptr,                  -1, 0,            1};
MessageIdentifier kOnTransformChildrenChanged          = {"OnTransformChildrenChanged",           nullptr,                  -1, 0,            1};
// The first 1 is the parameter type and the second is the options value kSendToScripts; the two
// columns are unrelated.
MessageIdentifier kOnParticleCollision                 = {"OnParticleCollision",                  nullptr,                  -1, 1,            1};
MessageIdentifier kOnDidModifyMeshValidity             = {"OnDidModifyMeshValidity",              nullptr,                  -1, 0,            0};
MessageIdentifier kOnDidModifyMeshDelete               = {"OnDidModifyMeshDelete",                nullptr,                  -1, 43,           0};
MessageIdentifier kOnDidModifyMeshBounds               = {"OnDidModifyMeshBounds",                nullptr,                  -1, 0,            0};
MessageIdentifier kOnDidModifyMesh                     = {"OnDidModifyMesh",                      nullptr,                  -1, 0,            0};
MessageIdentifier kOnLayersChanged                     = {"OnLayersChanged",                      nullptr,                  -1, 0,            0};
// Options 2 is kDontNumber, the one such row in this table. The ID stays -1, which the registry's
// range checks turn into 4294967295 as an unsigned value, so CanHandleMessage answers false and
// SendMessage delivers nothing.
MessageIdentifier kOnDestroyedComponent                = {"OnDestroyedComponent",                 nullptr,                  -1, 0,            2};
MessageIdentifier kOnDidAddComponent                   = {"OnDidAddComponent",                    nullptr,                  -1, 2,            0};
MessageIdentifier kOnDidRemoveComponent                = {"OnDidRemoveComponent",                 nullptr,                  -1, 2,            0};
MessageIdentifier kOnBecameVisible                     = {"OnBecameVisible",                      nullptr,                  -1, 0,            1};
MessageIdentifier kOnBecameInvisible                   = {"OnBecameInvisible",                    nullptr,                  -1, 0,            1};
// Options 5 is 1 + 4, kSendToScripts with kSkipDisabledBehaviours: the message goes to scripts,
// but the script behaviour's default handler passes over disabled behaviours. With plain 1, as in
// the row above, disabled behaviours are not skipped on account of this option.
MessageIdentifier kOnWillRenderObject                  = {"OnWillRenderObject",                   nullptr,                  -1, 0,            5};
MessageIdentifier kOnPreCull                           = {"OnPreCull",                            nullptr,                  -1, 0,            5};
MessageIdentifier kOnPostRender                        = {"OnPostRender",                         nullptr,                  -1, 0,            5};
MessageIdentifier kOnPreRender                         = {"OnPreRender",                          nullptr,                  -1, 0,            5};
MessageIdentifier kOnControllerColliderHit             = {"OnControllerColliderHit",              nullptr,                  -1, kManaged,     1};
MessageIdentifier kOnAnimatorMove                      = {"OnAnimatorMove",                       nullptr,                  -1, 0,            5};
// 100006 has no enumerator in ParameterType, nor have 100005 and 100008 to 100010 in later rows.
// Together with the named codes they fill 100000 to 100010 without a gap, so a new code has to lie
// outside that range to stay distinct.
MessageIdentifier kOnAnimatorMoveBuiltin               = {"OnAnimatorMoveBuiltin",                nullptr,                  -1, 100006,       0};
MessageIdentifier kOnAnimatorIK                        = {"OnAnimatorIK",                         nullptr,                  -1, kInt,         5};
// The one built-in name that does not start with "On". As 'F' sorts before 'O' byte-wise, it comes
// ahead of every other built-in in the numbering, although it is the 38th row here.
MessageIdentifier kForceRecreateCollider               = {"ForceRecreateCollider",                nullptr,                  -1, 0,            0};
// Two columns describe one parameter: the value is carried as an int, and the class name gives the
// managed type it stands for. Rows with a null class name have no such separate managed type.
MessageIdentifier kOnServerInitialized                 = {"OnServerInitialized",                  "NetworkPlayer",          -1, kInt,         1};
MessageIdentifier kOnPlayerConnected                   = {"OnPlayerConnected",                    "NetworkPlayer",          -1, kInt,         1};
MessageIdentifier kOnConnectedToServer                 = {"OnConnectedToServer",                  nullptr,                  -1, 0,            1};
MessageIdentifier kOnPlayerDisconnected                = {"OnPlayerDisconnected",                 "NetworkPlayer",          -1, kInt,         1};
MessageIdentifier kOnDisconnectedFromServer            = {"OnDisconnectedFromServer",             "NetworkDisconnection",   -1, kInt,         1};
MessageIdentifier kOnFailedToConnect                   = {"OnFailedToConnect",                    "NetworkConnectionError", -1, kInt,         1};
MessageIdentifier kOnFailedToConnectToMasterServer     = {"OnFailedToConnectToMasterServer",      "NetworkConnectionError", -1, kInt,         1};
MessageIdentifier kOnDisconnectedFromMasterServer      = {"OnDisconnectedFromMasterServer",       "NetworkDisconnection",   -1, kInt,         1};
MessageIdentifier kOnMasterServerEvent                 = {"OnMasterServerEvent",                  "MasterServerEvent",      -1, kInt,         1};
MessageIdentifier kOnLevelWasLoaded                    = {"OnLevelWasLoaded",                     nullptr,                  -1, kInt,         1};
MessageIdentifier kOnApplicationPause                  = {"OnApplicationPause",                   nullptr,                  -1, kBool,        1};
MessageIdentifier kOnApplicationFocus                  = {"OnApplicationFocus",                   nullptr,                  -1, kBool,        1};
MessageIdentifier kOnApplicationQuit                   = {"OnApplicationQuit",                    nullptr,                  -1, 0,            1};
MessageIdentifier kOnTerrainChanged                    = {"OnTerrainChanged",                     "TerrainChangedFlags",    -1, kInt,         1};
MessageIdentifier kOnDidModifyAnimatorController       = {"OnDidModifyAnimatorController",        nullptr,                  -1, 0,            0};
MessageIdentifier kOnDidModifyMotion                   = {"OnDidModifyMotion",                    nullptr,                  -1, 0,            0};
MessageIdentifier kOnDidDeleteMotion                   = {"OnDidDeleteMotion",                    nullptr,                  -1, 0,            0};
// Options 4 sets kSkipDisabledBehaviours without kSendToScripts, unlike the rows with 5, which set
// both bits.
MessageIdentifier kOnDidVelocityChange                 = {"OnDidVelocityChange",                  nullptr,                  -1, 100005,       4};
MessageIdentifier kOnDidModifyAvatar                   = {"OnDidModifyAvatar",                    nullptr,                  -1, 0,            0};
MessageIdentifier kOnRectTransformRemoved              = {"OnRectTransformRemoved",               nullptr,                  -1, 0,            1};
MessageIdentifier kOnDidModifyAudioMixer               = {"OnDidModifyAudioMixer",                nullptr,                  -1, 0,            0};
MessageIdentifier kOnChangeAudioMixerFloat             = {"OnChangeAudioMixerFloat",              nullptr,                  -1, 100008,       0};
MessageIdentifier kOnChangeAudioMixerMute              = {"OnChangeAudioMixerMute",               nullptr,                  -1, 100009,       0};
MessageIdentifier kOnChangeAudioMixerSolo              = {"OnChangeAudioMixerSolo",               nullptr,                  -1, 100009,       0};
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects  = {"OnChangeAudioMixerBypassGroupEffects",  nullptr,               -1, 100009,       0};
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect  = {"OnChangeAudioMixerBypassSingleEffect",  nullptr,               -1, 100009,       0};
MessageIdentifier kOnRectTransformDimensionsChange     = {"OnRectTransformDimensionsChange",      nullptr,                  -1, 0,            1};
MessageIdentifier kOnMovieEvent                        = {"OnMovieEvent",                         nullptr,                  -1, kInt,         1};
MessageIdentifier kOnCanvasGroupChanged                = {"OnCanvasGroupChanged",                 nullptr,                  -1, 0,            1};
MessageIdentifier kOnCanvasHierarchyChanged            = {"OnCanvasHierarchyChanged",             nullptr,                  -1, 0,            1};
MessageIdentifier kOnDidDeleteBillboard                = {"OnDidDeleteBillboard",                 nullptr,                  -1, 226,          0};
MessageIdentifier kOnDidModifyBillboardBounds          = {"OnDidModifyBillboardBounds",           nullptr,                  -1, 226,          0};
MessageIdentifier kOnUpdateCollider2D                  = {"OnUpdateCollider2D",                   nullptr,                  -1, 100010,       0};
// clang-format on

namespace
{
// What List() appends, in this order. A new built-in needs its definition above, its extern
// declaration in the header and an entry here; without the entry the record is not in the list
// from the start, and its ID stays -1 unless it is registered separately. Position matters only
// between records with the same name, where the first one in the list wins.
MessageIdentifier* const kBuiltInMessages[] = {
    &kOnTriggerEnter,
    &kOnTriggerExit,
    &kOnTriggerStay,
    &kOnCollisionEnter,
    &kOnCollisionExit,
    &kOnCollisionStay,
    &kOnCollisionEnter2D,
    &kOnCollisionExit2D,
    &kOnCollisionStay2D,
    &kOnTriggerEnter2D,
    &kOnTriggerExit2D,
    &kOnTriggerStay2D,
    &kOnJointBreak2D,
    &kOnJointBreak,
    &kOnTransformChanged,
    &kOnBeforeTransformParentChanged,
    &kOnTransformParentChanged,
    &kOnTransformChildrenChanged,
    &kOnParticleCollision,
    &kOnDidModifyMeshValidity,
    &kOnDidModifyMeshDelete,
    &kOnDidModifyMeshBounds,
    &kOnDidModifyMesh,
    &kOnLayersChanged,
    &kOnDestroyedComponent,
    &kOnDidAddComponent,
    &kOnDidRemoveComponent,
    &kOnBecameVisible,
    &kOnBecameInvisible,
    &kOnWillRenderObject,
    &kOnPreCull,
    &kOnPostRender,
    &kOnPreRender,
    &kOnControllerColliderHit,
    &kOnAnimatorMove,
    &kOnAnimatorMoveBuiltin,
    &kOnAnimatorIK,
    &kForceRecreateCollider,
    &kOnServerInitialized,
    &kOnPlayerConnected,
    &kOnConnectedToServer,
    &kOnPlayerDisconnected,
    &kOnDisconnectedFromServer,
    &kOnFailedToConnect,
    &kOnFailedToConnectToMasterServer,
    &kOnDisconnectedFromMasterServer,
    &kOnMasterServerEvent,
    &kOnLevelWasLoaded,
    &kOnApplicationPause,
    &kOnApplicationFocus,
    &kOnApplicationQuit,
    &kOnTerrainChanged,
    &kOnDidModifyAnimatorController,
    &kOnDidModifyMotion,
    &kOnDidDeleteMotion,
    &kOnDidVelocityChange,
    &kOnDidModifyAvatar,
    &kOnRectTransformRemoved,
    &kOnDidModifyAudioMixer,
    &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute,
    &kOnChangeAudioMixerSolo,
    &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect,
    &kOnRectTransformDimensionsChange,
    &kOnMovieEvent,
    &kOnCanvasGroupChanged,
    &kOnCanvasHierarchyChanged,
    &kOnDidDeleteBillboard,
    &kOnDidModifyBillboardBounds,
    &kOnUpdateCollider2D,
};

// Null means the list has not been made yet or has been freed. The null is a constant initializer,
// so it is in place before a static constructor in another source file can call List().
MessageList* g_MessageList = nullptr;

// Returns the list, building it when the pointer is null. Because creation happens on demand, the
// order in which source files initialize their statics does not matter. The test and the creation
// take no lock, so callers must not race on the first use.
MessageList& List()
{
    // Later calls skip the whole block, so the built-ins are appended once per list and not once
    // per call.
    if (g_MessageList == nullptr)
    {
        // The memory label has to match the one CleanupMessageList passes when it frees the list.
        g_MessageList = TavroNew<MessageList>(kMemPermanent);
        // Filling the list before it is returned keeps the built-ins ahead of any registered
        // identifier. On a name conflict the built-in definition is therefore the one that is
        // kept.
        for (MessageIdentifier* identifier : kBuiltInMessages)
            g_MessageList->Append(identifier);
    }
    // The reference is valid until CleanupMessageList runs; do not hold it across the cleanup.
    return *g_MessageList;
}
} // namespace

// The const covers the list and not its entries: At() still returns a pointer to a modifiable
// identifier, which lets numbering store IDs through this view.
const MessageList& GetMessageList()
{
    // This may be the call that creates the list, so the result is never empty, even before the
    // initialization pass.
    return List();
}

// Adds an identifier behind the built-ins and those registered earlier. The address is stored, not
// a copy, so the identifier must outlive the list; a global or static object fits. Nothing checks
// for duplicates: registering the same object twice raises Count() by two.
void RegisterMessageIdentifier(MessageIdentifier& identifier)
{
    List().Append(&identifier);
}

// Releases the list object with its array of pointers. The identifiers are not owned by the list:
// they stay alive and keep whatever messageID they hold.
void CleanupMessageList()
{
    TavroDelete(g_MessageList, kMemPermanent);
    // List() decides by this pointer, so the null makes the next use build a fresh list. That list
    // starts with the built-ins alone; identifiers added through RegisterMessageIdentifier have to
    // be registered again.
    g_MessageList = nullptr;
}

namespace
{
// The built-in messages join the list in the initialization pass; the
// cleanup pass frees the list.
const StaticInitAndCleanupRegistration g_MessageListStatics([](void*) { List(); },
                                                            [](void*) { CleanupMessageList(); });
} // namespace
