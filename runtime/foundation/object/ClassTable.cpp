#include "runtime/foundation/object/ClassTable.h"

#include <array>
#include <cstring>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/NamedObject.h"

namespace
{
// clang-format off
const ClassTableRow kClassTable[] = {
    // ID  name                               base  abstract second flag
    {0,   "Object",                          -1,   true,  false},
    {1,   "GameObject",                      18,   false, false},
    {2,   "Component",                       18,   false, false},
    {3,   "LevelGameManager",                9,    true,  false},
    {4,   "Transform",                       2,    false, false},
    {5,   "TimeManager",                     6,    false, false},
    {6,   "GlobalGameManager",               9,    true,  false},
    {8,   "Behaviour",                       2,    true,  false},
    {9,   "GameManager",                     0,    true,  false},
    {11,  "AudioManager",                    6,    false, false},
    {12,  "ParticleAnimator",                2,    false, false},
    {13,  "InputManager",                    6,    false, false},
    {18,  "EditorExtension",                 0,    false, false},
    {19,  "Physics2DSettings",               6,    false, false},
    {20,  "Camera",                          8,    false, true},
    {21,  "Material",                        130,  false, false},
    {23,  "MeshRenderer",                    25,   false, true},
    {25,  "Renderer",                        2,    true,  false},
    {27,  "Texture",                         130,  true,  false},
    {28,  "Texture2D",                       27,   false, false},
    {30,  "GraphicsSettings",                6,    false, false},
    {33,  "MeshFilter",                      2,    false, false},
    {43,  "Mesh",                            130,  false, false},
    {47,  "QualitySettings",                 6,    false, false},
    {48,  "Shader",                          49,   false, false},
    {49,  "TextAsset",                       130,  false, false},
    {50,  "Rigidbody2D",                     2,    false, true},
    {53,  "Collider2D",                      8,    true,  false},
    {54,  "Rigidbody",                       2,    false, true},
    {55,  "PhysicsManager",                  6,    false, false},
    {56,  "Collider",                        2,    true,  false},
    {58,  "CircleCollider2D",                53,   false, true},
    {60,  "PolygonCollider2D",               53,   false, true},
    {61,  "BoxCollider2D",                   53,   false, true},
    {62,  "PhysicsMaterial2D",               130,  false, false},
    {64,  "MeshCollider",                    56,   false, true},
    {65,  "BoxCollider",                     56,   false, true},
    {68,  "EdgeCollider2D",                  53,   false, true},
    {78,  "TagManager",                      6,    false, false},
    {81,  "AudioListener",                   180,  false, false},
    {82,  "AudioSource",                     180,  false, false},
    {83,  "AudioClip",                       271,  false, false},
    {84,  "RenderTexture",                   27,   false, false},
    {88,  "ParticleEmitter",                 2,    true,  false},
    {89,  "Cubemap",                         28,   false, false},
    {92,  "GUILayer",                        8,    false, false},
    {93,  "RuntimeAnimatorController",       130,  true,  false},
    {94,  "ScriptMapper",                    6,    false, false},
    {95,  "Animator",                        320,  false, false},
    {96,  "TrailRenderer",                   25,   false, false},
    {98,  "DelayedCallManager",              6,    false, false},
    {104, "RenderSettings",                  3,    false, false},
    {114, "PravikBehaviour",                 8,    false, true},
    {115, "PravikScript",                    49,   false, false},
    {116, "PravikManager",                   6,    false, false},
    {117, "Texture3D",                       27,   false, false},
    {124, "FlareLayer",                      8,    false, false},
    {128, "Font",                            130,  false, false},
    {129, "PlayerSettings",                  6,    false, false},
    {130, "NamedObject",                     18,   true,  false},
    {134, "PhysicMaterial",                  130,  false, false},
    {135, "SphereCollider",                  56,   false, true},
    {136, "CapsuleCollider",                 56,   false, true},
    {137, "SkinnedMeshRenderer",             25,   false, false},
    {141, "BuildSettings",                   6,    false, false},
    {142, "AssetBundle",                     130,  false, false},
    {147, "ResourceManager",                 6,    false, false},
    {148, "NetworkView",                     8,    false, false},
    {149, "NetworkManager",                  6,    false, false},
    {150, "PreloadData",                     130,  false, false},
    {155, "MasterServerInterface",           6,    false, false},
    {157, "LightmapSettings",                3,    false, false},
    {180, "AudioBehaviour",                  8,    true,  false},
    {198, "ParticleSystem",                  2,    false, true},
    {199, "ParticleSystemRenderer",          25,   false, true},
    {201, "ShaderVariantCollection",         130,  false, false},
    {212, "SpriteRenderer",                  25,   false, true},
    {213, "Sprite",                          130,  false, false},
    {222, "CanvasRenderer",                  2,    false, true},
    {223, "Canvas",                          8,    false, true},
    {224, "RectTransform",                   4,    false, true},
    {225, "CanvasGroup",                     8,    false, true},
    {258, "LightProbes",                     130,  false, false},
    {271, "SampleClip",                      130,  false, false},
    {300, "RuntimeInitializeOnLoadManager",  6,    false, false},
    {320, "DirectorPlayer",                  8,    true,  false},
};
// clang-format on
constexpr int kClassTableSize = int(sizeof(kClassTable) / sizeof(kClassTable[0]));

// Implementations by class ID; the foundation's own classes are known here.
// Constant-initialized, so that supplies from static initializers of other
// sources, which may run first, are kept.
constinit ClassImplementation g_Implementations[ObjectRegistry::kClassIDSpace];
constinit bool g_ClassesRegistered = false;
// A supply was refused (an ID the table does not have, or one after
// registration); start-up stops on it.
constinit bool g_SupplyRefused = false;

int RowIndexOf(int32_t classID)
{
    for (int i = 0; i < kClassTableSize; ++i)
        if (kClassTable[i].classID == classID)
            return i;
    return -1;
}

void RegisterRow(int index)
{
    const ClassTableRow& row = kClassTable[index];
    ObjectRegistry& registry = GetObjectRegistry();
    if (row.baseClassID >= 0 && registry.FindClassRecord(row.baseClassID) == nullptr)
    {
        int baseIndex = RowIndexOf(row.baseClassID);
        if (baseIndex >= 0)
            RegisterRow(baseIndex);
    }
    const ClassImplementation& implementation = g_Implementations[row.classID];
    registry.AddClass(row.classID, row.baseClassID, row.name, implementation.size,
                      row.isAbstract ? nullptr : implementation.factory, row.isAbstract, row.secondFlag);
}

template <int Index> void RegisterRowCallback()
{
    RegisterRow(Index);
}

template <int... Indices> constexpr auto MakeRegisterCallbacks(std::integer_sequence<int, Indices...>)
{
    return std::array<ClassCallback, sizeof...(Indices)>{&RegisterRowCallback<Indices>...};
}
const auto kRegisterCallbacks = MakeRegisterCallbacks(std::make_integer_sequence<int, kClassTableSize>());

template <class T> void SetBuiltInImplementation()
{
    ClassImplementation& implementation = g_Implementations[T::kClassID];
    implementation.factory = FactoryOf<T>();
    implementation.size = int32_t(sizeof(T));
    if constexpr (T::kClassID != Object::kClassID)
    {
        implementation.declaredName = T::GetClassStringStatic();
        implementation.declaredBaseClassID = T::Super::kClassID;
    }
}

const char* RowName(int32_t classID)
{
    int index = RowIndexOf(classID);
    return index >= 0 ? kClassTable[index].name : "no class of this build";
}

// True when ancestorID is classID's row base or further up its chain.
bool IsRowAncestor(int32_t classID, int32_t ancestorID)
{
    int index = RowIndexOf(classID);
    for (int steps = 0; index >= 0 && steps < kClassTableSize; ++steps)
    {
        int32_t base = kClassTable[index].baseClassID;
        if (base < 0)
            return false;
        if (base == ancestorID)
            return true;
        index = RowIndexOf(base);
    }
    return false;
}

void SetBuiltInImplementations()
{
    SetBuiltInImplementation<Object>();
    SetBuiltInImplementation<EditorExtension>();
    SetBuiltInImplementation<NamedObject>();
    SetBuiltInImplementation<GameManager>();
    SetBuiltInImplementation<GlobalGameManager>();
    SetBuiltInImplementation<LevelGameManager>();
}
} // namespace

const ClassTableRow* GetClassTable()
{
    return kClassTable;
}

int GetClassTableSize()
{
    return kClassTableSize;
}

const ClassTableRow* FindClassTableRow(int32_t classID)
{
    int index = RowIndexOf(classID);
    return index >= 0 ? &kClassTable[index] : nullptr;
}

bool SetClassImplementation(int32_t classID, const ClassImplementation& implementation)
{
    if (RowIndexOf(classID) < 0)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "ClassID: %d is not a class of this build", classID);
        g_SupplyRefused = true;
        return false;
    }
    if (g_ClassesRegistered)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "ClassID: %d received its implementation after the classes were registered",
                            classID);
        g_SupplyRefused = true;
        return false;
    }
    g_Implementations[classID] = implementation;
    return true;
}

bool CheckClassDeclaration(int32_t classID, const ClassImplementation& implementation)
{
    if (implementation.declaredName == nullptr)
        return true;
    const ClassTableRow* row = FindClassTableRow(classID);
    if (row == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Class %s is declared with class ID %d, which is not a class of this build",
                            implementation.declaredName, classID);
        return false;
    }
    bool matches = true;
    if (!implementation.isStandIn && std::strcmp(implementation.declaredName, row->name) != 0)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Class %s is declared with class ID %d, which the class table gives to %s",
                            implementation.declaredName, classID, row->name);
        matches = false;
    }
    int32_t declaredBase = implementation.declaredBaseClassID;
    bool baseMatches = declaredBase == row->baseClassID ||
                       (implementation.isStandIn && IsRowAncestor(classID, declaredBase));
    if (!baseMatches)
    {
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "Class %s (ID %d) is declared with the base %s (ID %d), but the class table gives %s "
            "the base %s (ID %d)",
            implementation.declaredName, classID, RowName(declaredBase), declaredBase, row->name,
            RowName(row->baseClassID), row->baseClassID);
        matches = false;
    }
    return matches;
}

bool RegisterAllClasses()
{
    SetBuiltInImplementations();
    g_ClassesRegistered = true;
    bool consistent = !g_SupplyRefused;
    for (int i = 0; i < kClassTableSize; ++i)
        consistent &=
            CheckClassDeclaration(kClassTable[i].classID, g_Implementations[kClassTable[i].classID]);
    if (!consistent)
        return false;
    ObjectRegistry& registry = GetObjectRegistry();
    for (int i = 0; i < kClassTableSize; ++i)
    {
        const ClassTableRow& row = kClassTable[i];
        if (row.classID == Object::kClassID)
            continue;
        const ClassImplementation& implementation = g_Implementations[row.classID];
        registry.AddClassCallbacks(row.classID, kRegisterCallbacks[size_t(i)], implementation.initialize,
                                   implementation.postInitialize, implementation.cleanup);
    }
    return true;
}
