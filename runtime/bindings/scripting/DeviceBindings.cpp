// Natives of the managed TavroEngine.Screen, TavroEngine.SystemInfo and
// TavroEngine.AssetBundleCreateRequest.
#include <cstring>

#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/assetbundle/AssetBundleLoadFromAsyncOperation.h"
#include "runtime/persistence/assetbundle/AssetBundleRequest.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Render-texture formats are 0 to 21.
constexpr uint32_t kRenderTextureFormatCount = 22;

// Facts that do not change while the process runs, asked once of the hooks
// installed when they were first read (installing hooks forgets them).
struct DeviceFacts
{
    // Null until the first fill, which is how CurrentFacts recognises a fresh record. Afterwards
    // it is the hooks object that the facts below are asked of.
    IApplicationPlatform* askedOf = nullptr;
    // The install count at the time of the fill. A differing count drops the facts even if the
    // same hooks object, at the same address, is installed again.
    uint32_t installCount = 0;
    // A flag of its own rather than a test for zero, so an answer of 0 MB counts as read and is
    // not asked for again. The two strings have flags for the same reason: an empty answer is kept
    // as well.
    bool memoryRead = false;
    int32_t physicalMemoryMB = 0;
    bool modelRead = false;
    EngineString deviceModel;
    bool identifierRead = false;
    EngineString deviceUniqueIdentifier;
};
DeviceFacts g_Facts;

// Gives the shared record after emptying it if the hooks have changed. Callers get a reference,
// not a copy, because they store each fact and its flag back into it on first use.
DeviceFacts& CurrentFacts()
{
    uint32_t installCount = GetApplicationPlatformInstallCount();
    // The null test covers the very first call: a default record holds count 0, which would match
    // an install count that is still 0, and askedOf would then stay null for the callers that go
    // through it.
    if (g_Facts.askedOf == nullptr || g_Facts.installCount != installCount)
    {
        // Replacing the whole record lowers the three read flags together. Updating only the
        // pointer and the count would go on serving the previous hooks' answers.
        g_Facts = DeviceFacts();
        g_Facts.askedOf = &GetApplicationPlatform();
        g_Facts.installCount = installCount;
    }
    return g_Facts;
}

// ---- Screen

ScriptingArrayPtr Screen_get_resolutions()
{
    // Scratch storage for the hooks to fill; the records leave this function only as the byte copy
    // made below.
    dynamic_array<ScreenResolutionRecord> resolutions(kMemTempAlloc);
    GetApplicationPlatform().GetResolutions(resolutions);
    ScriptingClassPtr resolutionClass = GetEngineScriptingClassTable().resolution;
    if (resolutionClass == nullptr)
        ScriptingRaiseInvalidOperationException("The managed Resolution class is missing.");
    // The element size is that of the native record, so the managed Resolution must have the same
    // size and field layout as ScreenResolutionRecord. A field changed on one side has to change
    // on the other.
    ScriptingArrayPtr array =
        ScriptingNewArray(resolutionClass, sizeof(ScreenResolutionRecord), uint32_t(resolutions.size()));
    // With no resolutions there is no element 0 to take the address of, so the copy is skipped and
    // the script gets an array of length zero, not null.
    if (!resolutions.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, sizeof(ScreenResolutionRecord)), resolutions.data(),
                    resolutions.size() * sizeof(ScreenResolutionRecord));
    return array;
}

// Passes the request on without checking any range. Only the full-screen flag is converted: it
// arrives as an integer, and every nonzero value means true.
void Screen_SetResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t preferredRefreshRate)
{
    GetApplicationPlatform().RequestResolution(width, height, fullScreen != 0, preferredRefreshRate);
}

int32_t Screen_get_width()
{
    return GetApplicationPlatform().GetScreenWidth();
}

int32_t Screen_get_height()
{
    return GetApplicationPlatform().GetScreenHeight();
}

float Screen_get_dpi()
{
    return GetApplicationPlatform().GetScreenDPI();
}

// Booleans cross to managed code as 32-bit integers, so the answer is spelled out as 1 or 0 here
// and in the other yes/no natives.
int32_t Screen_get_fullScreen()
{
    return GetApplicationPlatform().IsFullScreen() ? 1 : 0;
}

int32_t Screen_get_orientation()
{
    return GetApplicationPlatform().GetScreenOrientation();
}

void Screen_set_sleepTimeout(int32_t seconds)
{
    GetApplicationPlatform().SetSleepTimeout(seconds);
}

// The getter at the end of the file derives the count from this array's size, so a new native
// needs only a row here.
const ScriptingBindingEntry kScreenBindings[] = {
    TAVRO_BINDING(Screen, get_resolutions), TAVRO_BINDING(Screen, SetResolution),
    TAVRO_BINDING(Screen, get_width),       TAVRO_BINDING(Screen, get_height),
    TAVRO_BINDING(Screen, get_dpi),         TAVRO_BINDING(Screen, get_fullScreen),
    TAVRO_BINDING(Screen, get_orientation), TAVRO_BINDING(Screen, set_sleepTimeout),
};

// ---- SystemInfo

ScriptingStringPtr SystemInfo_get_operatingSystem()
{
    return ScriptingNewString(GetApplicationPlatform().GetOperatingSystem().c_str());
}

ScriptingStringPtr SystemInfo_get_processorType()
{
    // Held in a local because it is used twice, for the empty test and for the characters. A
    // script sees "UNKNOWN" where the hooks have no name to give.
    EngineString name = GetApplicationPlatform().GetProcessorType();
    return ScriptingNewString(name.empty() ? "UNKNOWN" : name.c_str());
}

int32_t SystemInfo_get_systemMemorySize()
{
    // CurrentFacts has to run before any flag is looked at, since it both discards outdated facts
    // and makes sure that askedOf is set.
    DeviceFacts& facts = CurrentFacts();
    if (!facts.memoryRead)
    {
        // The value is stored before its flag is raised, so the flag never vouches for a number
        // that has not been fetched.
        facts.physicalMemoryMB = facts.askedOf->GetPhysicalMemoryMB();
        facts.memoryRead = true;
    }
    return facts.physicalMemoryMB;
}

int32_t SystemInfo_get_graphicsDeviceType()
{
    return GetApplicationPlatform().GetGraphicsDeviceType();
}

int32_t SystemInfo_get_graphicsShaderLevel()
{
    return GetApplicationPlatform().GetGraphicsShaderLevel();
}

int32_t SystemInfo_get_supportsRenderTextures()
{
    return GetApplicationPlatform().SupportsRenderTextures() ? 1 : 0;
}

int32_t SystemInfo_get_supportsImageEffects()
{
    IApplicationPlatform& hooks = GetApplicationPlatform();
    // Needs both render textures and a support level above 0: level 1 with render textures gives
    // 1, while level 0, or no render textures at all, gives 0.
    return hooks.SupportsRenderTextures() && hooks.GetNPOTRenderTextureSupport() > 0 ? 1 : 0;
}

int32_t SystemInfo_get_supportsComputeShaders()
{
    return GetApplicationPlatform().SupportsComputeShaders() ? 1 : 0;
}

int32_t SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // The unsigned conversion lets one comparison reject both ends: 21 passes, 22 raises, and -1
    // becomes 4294967295 and raises too.
    if (uint32_t(format) >= kRenderTextureFormatCount)
        ScriptingRaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    IApplicationPlatform& hooks = GetApplicationPlatform();
    // The hooks are asked about the single format only once render textures are known to be
    // supported; otherwise every valid format answers 0.
    return hooks.SupportsRenderTextures() && hooks.SupportsRenderTextureFormat(format) ? 1 : 0;
}

ScriptingStringPtr SystemInfo_get_deviceUniqueIdentifier()
{
    DeviceFacts& facts = CurrentFacts();
    if (!facts.identifierRead)
    {
        // Asked through askedOf, so the cached text comes from the same hooks that the record was
        // filled for.
        facts.deviceUniqueIdentifier = facts.askedOf->GetDeviceUniqueIdentifier();
        facts.identifierRead = true;
    }
    return ScriptingNewString(facts.deviceUniqueIdentifier.c_str());
}

ScriptingStringPtr SystemInfo_get_deviceModel()
{
    DeviceFacts& facts = CurrentFacts();
    if (!facts.modelRead)
    {
        facts.deviceModel = facts.askedOf->GetDeviceModel();
        facts.modelRead = true;
    }
    return ScriptingNewString(facts.deviceModel.c_str());
}

const ScriptingBindingEntry kSystemInfoBindings[] = {
    TAVRO_BINDING(SystemInfo, get_operatingSystem),
    TAVRO_BINDING(SystemInfo, get_processorType),
    TAVRO_BINDING(SystemInfo, get_systemMemorySize),
    TAVRO_BINDING(SystemInfo, get_graphicsDeviceType),
    TAVRO_BINDING(SystemInfo, get_graphicsShaderLevel),
    TAVRO_BINDING(SystemInfo, get_supportsRenderTextures),
    TAVRO_BINDING(SystemInfo, get_supportsImageEffects),
    TAVRO_BINDING(SystemInfo, get_supportsComputeShaders),
    TAVRO_BINDING(SystemInfo, SupportsRenderTextureFormat),
    TAVRO_BINDING(SystemInfo, get_deviceUniqueIdentifier),
    TAVRO_BINDING(SystemInfo, get_deviceModel),
};

// ---- AssetBundleCreateRequest

// Null when the operation is no bundle load.
AssetBundleLoadFromAsyncOperation* BundleLoadOf(ScriptingObjectPtr self)
{
    // The receiver comes back as a reference, and its address is taken so that a mismatched type
    // yields null; dynamic_cast on a reference would throw instead.
    return dynamic_cast<AssetBundleLoadFromAsyncOperation*>(&GetHandleReceiver<AsyncOperation>(self));
}

ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundleLoadFromAsyncOperation* load = BundleLoadOf(self);
    // Instance ID 0 stands for no bundle. An operation of another kind and a load that has no
    // bundle to name both end up as 0, and the script reads null for either.
    int32_t bundle = load != nullptr ? load->GetAssetBundleInstanceID() : 0;
    return bundle != 0 ? ScriptingWrapperForInstanceID(bundle) : nullptr;
}

// Does nothing, and raises nothing, when the operation is of another kind.
void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    if (AssetBundleLoadFromAsyncOperation* load = BundleLoadOf(self))
        load->DisableCompatibilityChecks();
}

const ScriptingBindingEntry kAssetBundleCreateRequestBindings[] = {
    TAVRO_BINDING(AssetBundleCreateRequest, get_assetBundle),
    TAVRO_BINDING(AssetBundleCreateRequest, DisableCompatibilityChecks),
};

// ---- AssetBundleRequest

// Null when the operation is no bundle asset request.
AssetBundleLoadAssetOperation* AssetRequestOf(ScriptingObjectPtr self)
{
    return dynamic_cast<AssetBundleLoadAssetOperation*>(&GetHandleReceiver<AsyncOperation>(self));
}

ScriptingObjectPtr AssetBundleRequest_get_asset(ScriptingObjectPtr self)
{
    AssetBundleLoadAssetOperation* request = AssetRequestOf(self);
    if (request == nullptr)
        return nullptr;
    // The done state and the requested type go along with the results, so the choice of asset is
    // left to GetRequestedAsset. It can come back null, hence the test before wrapping.
    Object* asset = GetRequestedAsset(request->GetResults(), request->IsDone(), request->GetRequestedType());
    return asset != nullptr ? ScriptingWrapperForObject(asset) : nullptr;
}

// Unlike get_asset, which answers null for an operation of another kind, this returns an array in
// every case: the list simply stays empty.
ScriptingArrayPtr AssetBundleRequest_get_allAssets(ScriptingObjectPtr self)
{
    AssetBundleLoadAssetOperation* request = AssetRequestOf(self);
    dynamic_array<Object*> assets(kMemTempAlloc);
    if (request != nullptr)
        assets = GetAllRequestedAssets(request->GetResults(), request->IsDone(), request->GetRequestedType());
    // The element class is the one for class ID 0 whatever type was requested, so the script side
    // receives an array of that class and not of the narrower type.
    ScriptingArrayPtr array = ScriptingNewArray(ScriptingClassIDToScriptingClass(0),
                                                sizeof(ScriptingObjectPtr), uint32_t(assets.size()));
    // The list holds engine objects while the array holds managed references, so each element is
    // wrapped on its own and a block copy like the one for resolutions would not do. Order is
    // kept.
    for (uint32_t i = 0; i < uint32_t(assets.size()); ++i)
        ScriptingArraySetPointer(array, i, ScriptingWrapperForObject(assets[i]));
    return array;
}

const ScriptingBindingEntry kAssetBundleRequestBindings[] = {
    TAVRO_BINDING(AssetBundleRequest, get_asset),
    TAVRO_BINDING(AssetBundleRequest, get_allAssets),
};
} // namespace

// The entry array is private to this file and has static storage, so the pointer handed out here
// stays valid for as long as the process runs.
ScriptingBindingTable GetAssetBundleRequestBindings()
{
    return {kAssetBundleRequestBindings,
            int(sizeof(kAssetBundleRequestBindings) / sizeof(kAssetBundleRequestBindings[0]))};
}

ScriptingBindingTable GetAssetBundleCreateRequestBindings()
{
    return {kAssetBundleCreateRequestBindings,
            int(sizeof(kAssetBundleCreateRequestBindings) / sizeof(kAssetBundleCreateRequestBindings[0]))};
}

ScriptingBindingTable GetScreenBindings()
{
    return {kScreenBindings, int(sizeof(kScreenBindings) / sizeof(kScreenBindings[0]))};
}

ScriptingBindingTable GetSystemInfoBindings()
{
    return {kSystemInfoBindings, int(sizeof(kSystemInfoBindings) / sizeof(kSystemInfoBindings[0]))};
}
