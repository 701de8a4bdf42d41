/*
 * Maps the names and class IDs of built-in resources to instance IDs in one resource file and
 * loads the objects on request. Initialization registers a fixed table through the persistent
 * manager and sorts it, after which lookups are binary searches. GetResource turns the instance ID
 * found into an object, while UnloadAllResources destroys the live ones and empties the table.
 * Registering and searching share m_Resources, so the table has to be sorted again after any
 * registration and before the next lookup.
 */
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
// One built-in object: its identifier inside the resource file, plus the name and class that
// lookups use. The name alone is not unique, so the class belongs to the key.
struct DefaultResourceRow
{
    int64_t localIdentifier;
    const char* name;
    int32_t classID;
};

// Lookups compare these numbers for equality with the class ID the caller passes, so a row with a
// wrong number is never found.
constexpr int32_t kShader = 48;
constexpr int32_t kTexture2D = 28;
constexpr int32_t kMaterial = 21;
constexpr int32_t kFont = 128;
constexpr int32_t kMesh = 43;
constexpr int32_t kPravikBehaviour = 114;
constexpr int32_t kPravikScript = 115;

// In registration order; "Arial.ttf" is three objects of one file.
// clang-format off
const DefaultResourceRow kDefaultResources[] = {
    {17,    "Internal-ErrorShader.shader",             kShader},
    {62,    "Camera-DepthNormalTexture.shader",        kShader},
    {64,    "Internal-PrePassCollectShadows.shader",   kShader},
    {65,    "Internal-CombineDepthNormals.shader",     kShader},
    {66,    "Internal-BlitCopy.shader",                kShader},
    {68,    "Internal-Clear.shader",                   kShader},
    {69,    "Internal-Colored.shader",                 kShader},
    {70,    "Internal-SplashShadowCaster.shader",      kShader},
    {71,    "Internal-SplashShadowBlur.shader",        kShader},
    {72,    "Internal-SplashShadowReceiver.shader",    kShader},
    {73,    "Internal-SplashShadowReceiverSimple.shader", kShader},
    {102,   "Internal-Flare.shader",                   kShader},
    {105,   "Internal-Halo.shader",                    kShader},
    {10001, "Soft.psd",                                kTexture2D},
    {9000,  "Internal-GUITextureClip.shader",          kShader},
    {9001,  "Internal-GUITextureClipText.shader",      kShader},
    {9002,  "Internal-GUITexture.shader",              kShader},
    {9003,  "Internal-GUITextureBlit.shader",          kShader},
    {10100, "Arial.ttf",                               kMaterial},
    {10101, "Font.shader",                             kShader},
    {10102, "Arial.ttf",                               kFont},
    {10103, "Arial.ttf",                               kTexture2D},
    {10202, "Cube.fbx",                                kMesh},
    {10206, "New-Cylinder.fbx",                        kMesh},
    {10207, "New-Sphere.fbx",                          kMesh},
    {10208, "New-Capsule.fbx",                         kMesh},
    {10209, "New-Plane.fbx",                           kMesh},
    {10210, "Quad.fbx",                                kMesh},
    {10211, "icosphere.fbx",                           kMesh},
    {10212, "icosahedron.fbx",                         kMesh},
    {10213, "pyramid.fbx",                             kMesh},
    {10200, "Sphere.fbx",                              kMesh},
    {10203, "Cylinder.fbx",                            kMesh},
    {10204, "Plane.fbx",                               kMesh},
    {10205, "Capsule.fbx",                             kMesh},
    {10401, "EscToExit_back.png",                      kTexture2D},
    {10402, "EscToExit_text.png",                      kTexture2D},
    {10411, "WarningSign.psd",                         kTexture2D},
    {10403, "TavroSplash-cube.png",                    kTexture2D},
    {10404, "TavroSplash-text.png",                    kTexture2D},
    {10406, "TavroSplashBack.png",                     kTexture2D},
    {10753, "Sprites-Default.shader",                  kShader},
    {10754, "Sprites-Default.mat",                     kMaterial},
    {11000, "GameSkin/GameSkin.guiskin",               kPravikBehaviour},
    {11001, "GameSkin/box.png",                        kTexture2D},
    {11002, "GameSkin/button active.png",              kTexture2D},
    {11003, "GameSkin/button hover.png",               kTexture2D},
    {11004, "GameSkin/button on hover.png",            kTexture2D},
    {11005, "GameSkin/button on.png",                  kTexture2D},
    {11006, "GameSkin/button.png",                     kTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png",       kTexture2D},
    {11009, "GameSkin/horizontalslider.png",           kTexture2D},
    {11010, "GameSkin/slider thumb active.png",        kTexture2D},
    {11011, "GameSkin/slider thumb.png",               kTexture2D},
    {11012, "GameSkin/slidert humb hover.png",         kTexture2D},
    {11013, "GameSkin/toggle active.png",              kTexture2D},
    {11014, "GameSkin/toggle hover.png",               kTexture2D},
    {11015, "GameSkin/toggle on hover.png",            kTexture2D},
    {11016, "GameSkin/toggle on.png",                  kTexture2D},
    {11017, "GameSkin/toggle on active.png",           kTexture2D},
    {11018, "GameSkin/toggle.png",                     kTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png",   kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png",         kTexture2D},
    {11021, "GameSkin/verticalslider.png",             kTexture2D},
    {11022, "GameSkin/window on.png",                  kTexture2D},
    {11023, "GameSkin/window.png",                     kTexture2D},
    {11024, "GameSkin/textfield.png",                  kTexture2D},
    {11025, "GameSkin/textfield on.png",               kTexture2D},
    {11026, "GameSkin/textfield hover.png",            kTexture2D},
    {11998, "DeveloperConsole",                        kPravikScript},
    {11999, "UserAuthorizationDialog",                 kPravikScript},
    {12001, "GUISkin",                                 kPravikScript},
};
// clang-format on

// The names a build that leaves the allow-all switch off may still ask for.
const char* const kAlwaysAllowedNames[] = {
    "Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
    "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader",
};

// The match is exact and case-sensitive, folder prefix included: "UI/UI-Default.shader" passes,
// "UI-Default.shader" does not.
bool IsAlwaysAllowed(const char* name)
{
    for (const char* allowed : kAlwaysAllowedNames)
        if (std::strcmp(name, allowed) == 0)
            return true;
    return false;
}

// Byte-wise by name, then by class ID.
bool ResourceLess(const char* name, int32_t classID, const char* otherName, int32_t otherClassID)
{
    // The three "Arial.ttf" rows tie here and are ordered by class: material 21, texture 28, font
    // 128. Upper case sorts before lower case, so "Quad.fbx" comes before "icosphere.fbx". Sorting
    // and searching must share this one order, or the binary search misses entries.
    int byName = std::strcmp(name, otherName);
    if (byName != 0)
        return byName < 0;
    return classID < otherClassID;
}

BuiltinResourceManager* g_BuiltinResourceManager = nullptr;

// Ties the manager's lifetime to static initialization and clean-up. This creates an empty manager
// only; the table is filled by InitializeBuiltinResources.
const StaticInitAndCleanupRegistration g_BuiltinResourceStatics([](void*) { CreateBuiltinResourceManager(); },
                                                                [](void*)
                                                                { DestroyBuiltinResourceManager(); });
} // namespace

BuiltinResourceManager::BuiltinResourceManager() : m_Resources(kMemResource) {}

// Can be run again: the old rows are dropped and the whole table is registered anew, so rows added
// separately through RegisterResource are lost and have to be added again.
void BuiltinResourceManager::InitializeDefaultResources()
{
    m_ResourcePath = kResourcePath;
    // From here on GetResource no longer consults the short list of allowed names.
    m_AllowAll = true;
    m_Resources.clear();
    for (const DefaultResourceRow& row : kDefaultResources)
        RegisterResource(row.localIdentifier, row.name, row.classID);
    // The rows were added in registration order, which is not name order, so Find would fail
    // without this.
    SortResources();
}

// Appends without sorting or checking for duplicates; a caller adding rows of its own must call
// SortResources before the next lookup. The returned instance ID comes from the persistent manager
// for the pair of file path and local identifier.
int32_t BuiltinResourceManager::RegisterResource(int64_t localIdentifier, const char* name, int32_t classID)
{
    // Lets a resource be registered before InitializeDefaultResources has set the path.
    if (m_ResourcePath.empty())
        m_ResourcePath = kResourcePath;
    int32_t instanceID =
        GetPersistentManager().InstanceIDForPathAndLocalID(m_ResourcePath.c_str(), localIdentifier);
    m_Resources.push_back(Resource{name, classID, localIdentifier, instanceID});
    return instanceID;
}

void BuiltinResourceManager::SortResources()
{
    // Stable, so if the same name and class were registered twice, the earlier row stays in front
    // and is the one Find returns.
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const Resource& a, const Resource& b)
                     { return ResourceLess(a.name, a.classID, b.name, b.classID); });
}

// The class must match exactly here; asking for a base class of the registered one finds nothing,
// even though GetResource accepts derived classes on the loaded object.
const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(int32_t classID, const char* name) const
{
    // The 0 is a placeholder the comparison ignores; the real key is the captured name and class.
    // The search yields the first row not less than that key.
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                                  [&](const Resource& entry, int)
                                  { return ResourceLess(entry.name, entry.classID, name, classID); });
    // That row may be past the end or a neighbour. Asking for "Arial.ttf" as a mesh (43) stops at
    // the font row (128), whose class differs, so the answer is null. Asking for it as a font
    // skips rows 21 and 28 and matches.
    if (found == m_Resources.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;
    return &*found;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(int32_t classID, const char* name) const
{
    const Resource* resource = Find(classID, name);
    // 0 stands for "not registered".
    return resource != nullptr ? resource->instanceID : 0;
}

// Returns null in two ways: silently for a name the allow list refuses, and with a logged error
// when the resource is unregistered, fails to load or has the wrong class.
Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name)
{
    // Tested before any lookup, so a refused name neither loads an object nor logs an error.
    if (!m_AllowAll && !IsAlwaysAllowed(name))
        return nullptr;
    Object* object = InstanceIDToObject(GetResourceInstanceID(classID, name));
    // Checks the object really loaded, not the row, so a table entry that disagrees with the file
    // is reported as an error instead of being handed out under the wrong class.
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
        return object;
    EngineString message =
        EngineString("The resource ") + name + " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    return nullptr;
}

// Pointers obtained from GetResource are invalid afterwards, and lookups find nothing until
// resources are registered again. The path is kept; when it is still empty, nothing was ever
// registered and there is no file to close.
void BuiltinResourceManager::UnloadAllResources()
{
    // Rows whose object isn't live are skipped. The table is cleared only after this loop, as it
    // holds the instance IDs needed to find the objects.
    for (const Resource& resource : m_Resources)
        if (Object* object = FindLiveObjectByInstanceID(resource.instanceID))
            DestroyObjectUnchecked(object);
    m_Resources.clear();
    // Destroying notes each object as never to be read from its file again;
    // the table filled again at the next graphics start-up must read them, so
    // the file closes and forgets those notes (it reopens on the next lookup).
    if (!m_ResourcePath.empty())
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->UnloadStream(m_ResourcePath.c_str(), true);
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Covers callers that arrive before static initialization has reached this manager, or after
    // it was destroyed.
    if (g_BuiltinResourceManager == nullptr)
        CreateBuiltinResourceManager();
    return *g_BuiltinResourceManager;
}

void CreateBuiltinResourceManager()
{
    // The check makes repeated calls harmless: if GetBuiltinResourceManager created the manager
    // first, the static initializer keeps that one and its table.
    if (g_BuiltinResourceManager == nullptr)
        g_BuiltinResourceManager = TavroNew<BuiltinResourceManager>(kMemResource);
}

// Frees the manager and its table without destroying the loaded objects; that is the work of
// UnloadAllResources, which has to run earlier while the rows still exist.
void DestroyBuiltinResourceManager()
{
    TavroDelete(g_BuiltinResourceManager, kMemResource);
    // Reset so that a later Get or Create builds a new, empty manager.
    g_BuiltinResourceManager = nullptr;
}

// Creates the manager if needed, then fills it; after UnloadAllResources this is the call that
// makes the default resources available again.
void InitializeBuiltinResources()
{
    GetBuiltinResourceManager().InitializeDefaultResources();
}
