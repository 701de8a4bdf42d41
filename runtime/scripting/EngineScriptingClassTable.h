/*
 * Keeps one list of the managed classes and methods native code needs and expands it twice: here
 * into the fields of a record, and in the source file into the lookups that fill them. A new row
 * therefore gives both the field and its lookup, with no second place to edit. The functions at
 * the end share one pointer to the current table: the getter builds on demand, a build replaces
 * the pointer, and a free deletes the table and clears it. A reference taken from the getter must
 * not be used once that table has been freed. Code that has to see the newest lookups asks the
 * getter again after a rebuild.
 */
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The classes and methods of the engine's managed assembly that native code
// calls or compares against at fixed places, looked up by name once. A null
// entry means the assembly does not have it. One row per entry, in record
// order: CLASS(field, namespace, class, lookup) or
// METHOD(field, namespace, class, method, lookup); a Logged entry that is
// missing is reported when the table is built, a Silent one is not. Every
// entry comes from "TavroEngine.dll"; methods are found by name with any
// parameter count, base classes included (the first declared overload wins).
#define TAVRO_ENGINE_SCRIPTING_CLASS_TABLE(CLASS, METHOD)                                                    \
    CLASS(androidJNIHelperInternal, "TavroEngine", "_AndroidJNIHelper", Silent)                              \
    CLASS(androidJNIHelper, "TavroEngine", "AndroidJNIHelper", Silent)                                       \
    CLASS(animationCurve, "TavroEngine", "AnimationCurve", Logged)                                           \
    CLASS(animator, "TavroEngine", "Animator", Silent)                                                       \
    METHOD(applicationCallLogCallback, "TavroEngine", "Application", "CallLogCallback", Logged)              \
    CLASS(assemblyIsEditorAssembly, "TavroEngine", "AssemblyIsEditorAssembly", Logged)                       \
    CLASS(assetBundleCreateRequest, "TavroEngine", "AssetBundleCreateRequest", Logged)                       \
    CLASS(assetBundleRequest, "TavroEngine", "AssetBundleRequest", Logged)                                   \
    CLASS(asyncOperation, "TavroEngine", "AsyncOperation", Logged)                                           \
    METHOD(attributeHelperEngineCheckIsEditorScript, "TavroEngine", "AttributeHelperEngine",                 \
           "CheckIsEditorScript", Logged)                                                                    \
    METHOD(attributeHelperEngineGetParentTypeDisallowingMultipleInclusion, "TavroEngine",                    \
           "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", Logged)                     \
    METHOD(attributeHelperEngineGetRequiredComponents, "TavroEngine", "AttributeHelperEngine",               \
           "GetRequiredComponents", Logged)                                                                  \
    METHOD(audioSettingsInvokeOnAudioConfigurationChanged, "TavroEngine", "AudioSettings",                   \
           "InvokeOnAudioConfigurationChanged", Logged)                                                      \
    CLASS(bitStream, "TavroEngine", "BitStream", Logged)                                                     \
    CLASS(boneWeight, "TavroEngine", "BoneWeight", Silent)                                                   \
    CLASS(bounds, "TavroEngine", "Bounds", Silent)                                                           \
    CLASS(cacheIndex, "TavroEngine", "CacheIndex", Silent)                                                   \
    CLASS(camera, "TavroEngine", "Camera", Silent)                                                           \
    METHOD(cameraFireOnPostRender, "TavroEngine", "Camera", "FireOnPostRender", Logged)                      \
    METHOD(cameraFireOnPreCull, "TavroEngine", "Camera", "FireOnPreCull", Logged)                            \
    METHOD(cameraFireOnPreRender, "TavroEngine", "Camera", "FireOnPreRender", Logged)                        \
    CLASS(color, "TavroEngine", "Color", Silent)                                                             \
    CLASS(color32, "TavroEngine", "Color32", Silent)                                                         \
    CLASS(component, "TavroEngine", "Component", Logged)                                                     \
    CLASS(coroutine, "TavroEngine", "Coroutine", Logged)                                                     \
    METHOD(cullingGroupSendEvents, "TavroEngine", "CullingGroup", "SendEvents", Logged)                      \
    CLASS(display, "TavroEngine", "Display", Silent)                                                         \
    METHOD(displayFireDisplaysUpdated, "TavroEngine", "Display", "FireDisplaysUpdated", Logged)              \
    METHOD(displayRecreateDisplayList, "TavroEngine", "Display", "RecreateDisplayList", Logged)              \
    CLASS(playable, "TavroEngine.Experimental.Director", "Playable", Logged)                                 \
    CLASS(gradient, "TavroEngine", "Gradient", Logged)                                                       \
    CLASS(gradientAlphaKey, "TavroEngine", "GradientAlphaKey", Silent)                                       \
    CLASS(gradientColorKey, "TavroEngine", "GradientColorKey", Silent)                                       \
    CLASS(hideInInspector, "TavroEngine", "HideInInspector", Silent)                                         \
    CLASS(hostData, "TavroEngine", "HostData", Logged)                                                       \
    CLASS(imageEffectOpaque, "TavroEngine", "ImageEffectOpaque", Silent)                                     \
    CLASS(imageEffectTransformsToLDR, "TavroEngine", "ImageEffectTransformsToLDR", Silent)                   \
    CLASS(adBannerView, "TavroEngine.iOS", "ADBannerView", Logged)                                           \
    METHOD(adBannerViewFireBannerFailedToLoad, "TavroEngine.iOS", "ADBannerView", "FireBannerFailedToLoad",  \
           Logged)                                                                                           \
    METHOD(adBannerViewFireBannerWasClicked, "TavroEngine.iOS", "ADBannerView", "FireBannerWasClicked",      \
           Logged)                                                                                           \
    METHOD(adBannerViewFireBannerWasLoaded, "TavroEngine.iOS", "ADBannerView", "FireBannerWasLoaded",        \
           Logged)                                                                                           \
    CLASS(adInterstitialAd, "TavroEngine.iOS", "ADInterstitialAd", Logged)                                   \
    METHOD(adInterstitialAdFireInterstitialWasLoaded, "TavroEngine.iOS", "ADInterstitialAd",                 \
           "FireInterstitialWasLoaded", Logged)                                                              \
    METHOD(adInterstitialAdFireInterstitialWasViewed, "TavroEngine.iOS", "ADInterstitialAd",                 \
           "FireInterstitialWasViewed", Logged)                                                              \
    CLASS(localNotification, "TavroEngine.iOS", "LocalNotification", Logged)                                 \
    CLASS(onDemandResourcesRequest, "TavroEngine.iOS", "OnDemandResourcesRequest", Silent)                   \
    CLASS(remoteNotification, "TavroEngine.iOS", "RemoteNotification", Logged)                               \
    CLASS(serializationCallbackReceiver, "TavroEngine", "ISerializationCallbackReceiver", Logged)            \
    METHOD(serializationCallbackReceiverOnAfterDeserialize, "TavroEngine", "ISerializationCallbackReceiver", \
           "OnAfterDeserialize", Silent)                                                                     \
    METHOD(serializationCallbackReceiverOnBeforeSerialize, "TavroEngine", "ISerializationCallbackReceiver",  \
           "OnBeforeSerialize", Silent)                                                                      \
    CLASS(keyframe, "TavroEngine", "Keyframe", Logged)                                                       \
    CLASS(layerMask, "TavroEngine", "LayerMask", Silent)                                                     \
    CLASS(lod, "TavroEngine", "LOD", Silent)                                                                 \
    CLASS(matrix4x4, "TavroEngine", "Matrix4x4", Silent)                                                     \
    CLASS(pravikBehaviour, "TavroEngine", "PravikBehaviour", Logged)                                         \
    CLASS(networkMessageInfo, "TavroEngine", "NetworkMessageInfo", Logged)                                   \
    CLASS(networkPlayer, "TavroEngine", "NetworkPlayer", Logged)                                             \
    CLASS(networkViewID, "TavroEngine", "NetworkViewID", Logged)                                             \
    CLASS(object, "TavroEngine", "Object", Logged)                                                           \
    CLASS(proceduralPropertyDescription, "TavroEngine", "ProceduralPropertyDescription", Silent)             \
    CLASS(quaternion, "TavroEngine", "Quaternion", Silent)                                                   \
    CLASS(rect, "TavroEngine", "Rect", Silent)                                                               \
    CLASS(rectOffset, "TavroEngine", "RectOffset", Silent)                                                   \
    METHOD(rectTransformSendReapplyDrivenProperties, "TavroEngine", "RectTransform",                         \
           "SendReapplyDrivenProperties", Logged)                                                            \
    CLASS(commandBuffer, "TavroEngine.Rendering", "CommandBuffer", Silent)                                   \
    CLASS(graphicsDeviceType, "TavroEngine.Rendering", "GraphicsDeviceType", Silent)                         \
    CLASS(reflectionProbeBlendInfo, "TavroEngine.Rendering", "ReflectionProbeBlendInfo", Silent)             \
    CLASS(sphericalHarmonicsL2, "TavroEngine.Rendering", "SphericalHarmonicsL2", Silent)                     \
    CLASS(renderTexture, "TavroEngine", "RenderTexture", Silent)                                             \
    CLASS(resolution, "TavroEngine", "Resolution", Silent)                                                   \
    CLASS(resourceRequest, "TavroEngine", "ResourceRequest", Logged)                                         \
    CLASS(rpc, "TavroEngine", "RPC", Logged)                                                                 \
    CLASS(scriptableObject, "TavroEngine", "ScriptableObject", Logged)                                       \
    METHOD(sendMouseEventsDoSendMouseEvents, "TavroEngine", "SendMouseEvents", "DoSendMouseEvents", Logged)  \
    METHOD(sendMouseEventsSetMouseMoved, "TavroEngine", "SendMouseEvents", "SetMouseMoved", Logged)          \
    CLASS(formerlySerializedAsAttribute, "TavroEngine.Serialization", "FormerlySerializedAsAttribute",       \
          Logged)                                                                                            \
    CLASS(serializeField, "TavroEngine", "SerializeField", Logged)                                           \
    CLASS(serializePrivateVariables, "TavroEngine", "SerializePrivateVariables", Logged)                     \
    CLASS(setupCoroutine, "TavroEngine", "SetupCoroutine", Logged)                                           \
    METHOD(setupCoroutineInvokeMember, "TavroEngine", "SetupCoroutine", "InvokeMember", Logged)              \
    METHOD(setupCoroutineInvokeMoveNext, "TavroEngine", "SetupCoroutine", "InvokeMoveNext", Logged)          \
    CLASS(sharedBetweenAnimatorsAttribute, "TavroEngine", "SharedBetweenAnimatorsAttribute", Logged)         \
    CLASS(gameCenterPlatform, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", Logged)        \
    METHOD(gameCenterPlatformAchievementCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",           \
           "GameCenterPlatform", "AchievementCallbackWrapper", Logged)                                       \
    METHOD(gameCenterPlatformAuthenticateCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",          \
           "GameCenterPlatform", "AuthenticateCallbackWrapper", Logged)                                      \
    METHOD(gameCenterPlatformClearAchievementDescriptions, "TavroEngine.SocialPlatforms.GameCenter",         \
           "GameCenterPlatform", "ClearAchievementDescriptions", Logged)                                     \
    METHOD(gameCenterPlatformClearFriends, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",   \
           "ClearFriends", Logged)                                                                           \
    METHOD(gameCenterPlatformClearUsers, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",     \
           "ClearUsers", Logged)                                                                             \
    METHOD(gameCenterPlatformLeaderboardCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",           \
           "GameCenterPlatform", "LeaderboardCallbackWrapper", Logged)                                       \
    METHOD(gameCenterPlatformPopulateLocalUser, "TavroEngine.SocialPlatforms.GameCenter",                    \
           "GameCenterPlatform", "PopulateLocalUser", Logged)                                                \
    METHOD(gameCenterPlatformProgressCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",              \
           "GameCenterPlatform", "ProgressCallbackWrapper", Logged)                                          \
    METHOD(gameCenterPlatformSafeSetUserImage, "TavroEngine.SocialPlatforms.GameCenter",                     \
           "GameCenterPlatform", "SafeSetUserImage", Logged)                                                 \
    METHOD(gameCenterPlatformScoreCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",                 \
           "GameCenterPlatform", "ScoreCallbackWrapper", Logged)                                             \
    METHOD(gameCenterPlatformScoreLoaderCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",           \
           "GameCenterPlatform", "ScoreLoaderCallbackWrapper", Logged)                                       \
    METHOD(gameCenterPlatformSetAchievementDescription, "TavroEngine.SocialPlatforms.GameCenter",            \
           "GameCenterPlatform", "SetAchievementDescription", Logged)                                        \
    METHOD(gameCenterPlatformSetAchievementDescriptionImage, "TavroEngine.SocialPlatforms.GameCenter",       \
           "GameCenterPlatform", "SetAchievementDescriptionImage", Logged)                                   \
    METHOD(gameCenterPlatformSetFriendImage, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", \
           "SetFriendImage", Logged)                                                                         \
    METHOD(gameCenterPlatformSetFriends, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",     \
           "SetFriends", Logged)                                                                             \
    METHOD(gameCenterPlatformSetUser, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",        \
           "SetUser", Logged)                                                                                \
    METHOD(gameCenterPlatformSetUserImage, "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",   \
           "SetUserImage", Logged)                                                                           \
    METHOD(gameCenterPlatformTriggerAchievementDescriptionCallback,                                          \
           "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",                                   \
           "TriggerAchievementDescriptionCallback", Logged)                                                  \
    METHOD(gameCenterPlatformTriggerFriendsCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",        \
           "GameCenterPlatform", "TriggerFriendsCallbackWrapper", Logged)                                    \
    METHOD(gameCenterPlatformTriggerResetAchievementCallback, "TavroEngine.SocialPlatforms.GameCenter",      \
           "GameCenterPlatform", "TriggerResetAchievementCallback", Logged)                                  \
    METHOD(gameCenterPlatformTriggerUsersCallbackWrapper, "TavroEngine.SocialPlatforms.GameCenter",          \
           "GameCenterPlatform", "TriggerUsersCallbackWrapper", Logged)                                      \
    CLASS(gcAchievementData, "TavroEngine.SocialPlatforms.GameCenter", "GcAchievementData", Logged)          \
    CLASS(gcAchievementDescriptionData, "TavroEngine.SocialPlatforms.GameCenter",                            \
          "GcAchievementDescriptionData", Logged)                                                            \
    CLASS(gcScoreData, "TavroEngine.SocialPlatforms.GameCenter", "GcScoreData", Logged)                      \
    CLASS(gcUserProfileData, "TavroEngine.SocialPlatforms.GameCenter", "GcUserProfileData", Logged)          \
    METHOD(stackTraceUtilityExtractStackTrace, "TavroEngine", "StackTraceUtility", "ExtractStackTrace",      \
           Logged)                                                                                           \
    METHOD(stackTraceUtilityPostprocessStacktrace, "TavroEngine", "StackTraceUtility",                       \
           "PostprocessStacktrace", Logged)                                                                  \
    METHOD(stackTraceUtilityExtractStringFromExceptionInternal, "TavroEngine", "StackTraceUtility",          \
           "ExtractStringFromExceptionInternal", Logged)                                                     \
    METHOD(stackTraceUtilitySetProjectFolder, "TavroEngine", "StackTraceUtility", "SetProjectFolder",        \
           Logged)                                                                                           \
    CLASS(stateMachineBehaviour, "TavroEngine", "StateMachineBehaviour", Logged)                             \
    METHOD(unhandledExceptionHandlerRegisterUECatcher, "TavroEngine", "UnhandledExceptionHandler",           \
           "RegisterUECatcher", Logged)                                                                      \
    CLASS(tavroException, "TavroEngine", "TavroException", Logged)                                           \
    CLASS(vector2, "TavroEngine", "Vector2", Silent)                                                         \
    CLASS(vector3, "TavroEngine", "Vector3", Silent)                                                         \
    CLASS(vector4, "TavroEngine", "Vector4", Silent)                                                         \
    CLASS(waitForEndOfFrame, "TavroEngine", "WaitForEndOfFrame", Logged)                                     \
    CLASS(waitForFixedUpdate, "TavroEngine", "WaitForFixedUpdate", Logged)                                   \
    CLASS(waitForSeconds, "TavroEngine", "WaitForSeconds", Logged)                                           \
    CLASS(www, "TavroEngine", "WWW", Silent)

// Chooses which lookup function fills an entry. A row gives the bare word and FillTable in the
// source file puts it after EngineEntryLookup::, so the words in the list must match these
// enumerators exactly. The record below ignores that argument, so a misspelt word still compiles
// wherever only this header is included and fails where FillTable expands the list. Both sides of
// the comparison are constants, so the choice is fixed for each row when compiling, and just the
// chosen function runs. It has no effect on the field's name or type.
enum class EngineEntryLookup
{
    // Sends the row through ScriptingFindClassOrLog or ScriptingFindMethodOrLog: the
    // animationCurve row becomes ScriptingFindClassOrLog("TavroEngine.dll", "TavroEngine",
    // "AnimationCurve"). The report does not stop the build; FillTable stores the result and goes
    // on to the next row, so code that uses the entry still has to allow for null. A class and its
    // methods choose separately: serializationCallbackReceiver is Logged while its
    // OnAfterDeserialize and OnBeforeSerialize rows are Silent, so an assembly without that
    // interface is reported for the class row and not again for each method.
    Logged,
    // Sends the row through ScriptingFindClassByName or ScriptingFindMethodByNames, so a null
    // entry is the only sign that the name was not found. The camera class is Silent but its three
    // Fire methods are Logged, so a missing Camera class still shows up through them. FillTable
    // tests for this value alone and treats everything else as Logged; an enumerator added here
    // would take the logging path until that test is extended.
    Silent,
};

// Holds one field for each row of the list, in row order. A build makes the new table current
// before FillTable starts, so code that reads it during the fill finds the rows already passed
// filled in and the later ones still at their starting value: while the animator row is looked up,
// animationCurve is already assigned and vector3 is still null. A rebuild fills a different
// record, so a reference taken earlier keeps showing the earlier lookups. Field names come
// straight from the rows and must be unique; using one twice stops the compile.
struct EngineScriptingClassTable
{
// Turns a CLASS row into a field and drops the two strings and the lookup word, which matter only
// to FillTable: CLASS(camera, "TavroEngine", "Camera", Silent) becomes ScriptingClassPtr camera =
// nullptr;. The explicit null matters because the table can be read before its lookups have
// finished, and an entry not reached yet must look like a missing class and not hold a stray
// value. The semicolon belongs to the macro because the rows in the list have no separator between
// them.
#define TAVRO_CLASS_ENTRY(field, nameSpace, className, lookup) ScriptingClassPtr field = nullptr;
// Turns a METHOD row into a field, taking one argument more than a class row for the method name:
// METHOD(cameraFireOnPreCull, "TavroEngine", "Camera", "FireOnPreCull", Logged) becomes
// ScriptingMethodHandle cameraFireOnPreCull;. There is no initializer here, so the starting value
// is whatever default initialization gives that type. A method row makes no field for its class.
// Application and AudioSettings, for example, appear only in method rows, so native code that also
// needs such a class to compare against must add a CLASS row for it.
#define TAVRO_METHOD_ENTRY(field, nameSpace, className, methodName, lookup) ScriptingMethodHandle field;
    // Passes the two macros above by name, and the list calls one of them for each row, giving
    // fields from androidJNIHelperInternal first to www last. FillTable runs the same list with
    // other bodies under the same macro names, so the #undef lines that follow are needed: without
    // them the definitions in the source file would clash with these. Adding or moving a row
    // shifts the fields after it, so all code that reads the record must be compiled against the
    // same list. Each row but the last needs its trailing backslash, and a // comment inside the
    // list would swallow the rows after it, because lines are joined before comments are removed.
    TAVRO_ENGINE_SCRIPTING_CLASS_TABLE(TAVRO_CLASS_ENTRY, TAVRO_METHOD_ENTRY)
#undef TAVRO_CLASS_ENTRY
#undef TAVRO_METHOD_ENTRY
};

// The current table, built on first use; never null afterwards. The first use
// also registers the build as a scripting-class setup, so every later load of
// the script manager builds a fresh table that replaces it. Built on the main
// thread; the loading thread only reads it.
const EngineScriptingClassTable& GetEngineScriptingClassTable();
// A new table with every entry looked up, made current.
void BuildEngineScriptingClassTable();
// Deletes the current table under the same memory label it was allocated with, then clears the
// shared pointer, so HasEngineScriptingClassTable returns false and the next
// GetEngineScriptingClassTable call builds again. The first getter call registers it as the
// partner of the build in the scripting-class setup callbacks. References handed out for the
// current table are dangling afterwards, so no reader may still be using one. It reaches only the
// current table: a build overwrites the pointer to the one before, so after two builds in a row a
// free deletes the second table and the first stays allocated.
void FreeEngineScriptingClassTable();
// Whether a table has been built (and not freed since).
bool HasEngineScriptingClassTable();
