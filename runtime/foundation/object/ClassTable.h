#pragma once

#include <cstdint>

#include "runtime/foundation/object/ObjectRegistry.h"

// The table of every engine class of this build: its fixed ID (the IDs are
// the file format), name, base and whether it is abstract. All classes are
// registered from this one table, so their IDs are fixed even for classes
// whose code lives in libraries above the foundation. Such a library supplies
// a class's factory, size and callbacks with IMPLEMENT_OBJECT_CLASS before
// RegisterAllClasses runs; a concrete class without them registers with no
// factory and size 0, and cannot be created until its library is linked.
struct ClassTableRow
{
    int32_t classID;
    const char* name;
    int32_t baseClassID; // -1 for Object
    bool isAbstract;
    bool secondFlag;
};

// The rows of the table of classes (ClassTable.cpp), in ascending class ID:
// ID, name, base, whether it is abstract, and the second flag. They are the one
// place a class ID is written down; code names an ID as ClassID::k<name>.
// clang-format off
#define TAVRO_CLASS_TABLE(ROW)                                                      \
    /*  ID   name                            base                  abstract  second */  \
    ROW(0,   Object,                         None,                 true,  false)    \
    ROW(1,   GameObject,                     EditorExtension,      false, false)    \
    ROW(2,   Component,                      EditorExtension,      false, false)    \
    ROW(3,   LevelGameManager,               GameManager,          true,  false)    \
    ROW(4,   Transform,                      Component,            false, false)    \
    ROW(5,   TimeManager,                    GlobalGameManager,    false, false)    \
    ROW(6,   GlobalGameManager,              GameManager,          true,  false)    \
    ROW(8,   Behaviour,                      Component,            true,  false)    \
    ROW(9,   GameManager,                    Object,               true,  false)    \
    ROW(11,  AudioManager,                   GlobalGameManager,    false, false)    \
    ROW(12,  ParticleAnimator,               Component,            false, false)    \
    ROW(13,  InputManager,                   GlobalGameManager,    false, false)    \
    ROW(18,  EditorExtension,                Object,               false, false)    \
    ROW(19,  Physics2DSettings,              GlobalGameManager,    false, false)    \
    ROW(20,  Camera,                         Behaviour,            false, true)     \
    ROW(21,  Material,                       NamedObject,          false, false)    \
    ROW(23,  MeshRenderer,                   Renderer,             false, true)     \
    ROW(25,  Renderer,                       Component,            true,  false)    \
    ROW(27,  Texture,                        NamedObject,          true,  false)    \
    ROW(28,  Texture2D,                      Texture,              false, false)    \
    ROW(30,  GraphicsSettings,               GlobalGameManager,    false, false)    \
    ROW(33,  MeshFilter,                     Component,            false, false)    \
    ROW(43,  Mesh,                           NamedObject,          false, false)    \
    ROW(47,  QualitySettings,                GlobalGameManager,    false, false)    \
    ROW(48,  Shader,                         TextAsset,            false, false)    \
    ROW(49,  TextAsset,                      NamedObject,          false, false)    \
    ROW(50,  Rigidbody2D,                    Component,            false, true)     \
    ROW(53,  Collider2D,                     Behaviour,            true,  false)    \
    ROW(54,  Rigidbody,                      Component,            false, true)     \
    ROW(55,  PhysicsManager,                 GlobalGameManager,    false, false)    \
    ROW(56,  Collider,                       Component,            true,  false)    \
    ROW(58,  CircleCollider2D,               Collider2D,           false, true)     \
    ROW(60,  PolygonCollider2D,              Collider2D,           false, true)     \
    ROW(61,  BoxCollider2D,                  Collider2D,           false, true)     \
    ROW(62,  PhysicsMaterial2D,              NamedObject,          false, false)    \
    ROW(64,  MeshCollider,                   Collider,             false, true)     \
    ROW(65,  BoxCollider,                    Collider,             false, true)     \
    ROW(68,  EdgeCollider2D,                 Collider2D,           false, true)     \
    ROW(78,  TagManager,                     GlobalGameManager,    false, false)    \
    ROW(81,  AudioListener,                  AudioBehaviour,       false, false)    \
    ROW(82,  AudioSource,                    AudioBehaviour,       false, false)    \
    ROW(83,  AudioClip,                      SampleClip,           false, false)    \
    ROW(84,  RenderTexture,                  Texture,              false, false)    \
    ROW(88,  ParticleEmitter,                Component,            true,  false)    \
    ROW(89,  Cubemap,                        Texture2D,            false, false)    \
    ROW(92,  GUILayer,                       Behaviour,            false, false)    \
    ROW(93,  RuntimeAnimatorController,      NamedObject,          true,  false)    \
    ROW(94,  ScriptMapper,                   GlobalGameManager,    false, false)    \
    ROW(95,  Animator,                       DirectorPlayer,       false, false)    \
    ROW(96,  TrailRenderer,                  Renderer,             false, false)    \
    ROW(98,  DelayedCallManager,             GlobalGameManager,    false, false)    \
    ROW(104, RenderSettings,                 LevelGameManager,     false, false)    \
    ROW(114, PravikBehaviour,                Behaviour,            false, true)     \
    ROW(115, PravikScript,                   TextAsset,            false, false)    \
    ROW(116, PravikManager,                  GlobalGameManager,    false, false)    \
    ROW(117, Texture3D,                      Texture,              false, false)    \
    ROW(124, FlareLayer,                     Behaviour,            false, false)    \
    ROW(128, Font,                           NamedObject,          false, false)    \
    ROW(129, PlayerSettings,                 GlobalGameManager,    false, false)    \
    ROW(130, NamedObject,                    EditorExtension,      true,  false)    \
    ROW(134, PhysicMaterial,                 NamedObject,          false, false)    \
    ROW(135, SphereCollider,                 Collider,             false, true)     \
    ROW(136, CapsuleCollider,                Collider,             false, true)     \
    ROW(137, SkinnedMeshRenderer,            Renderer,             false, false)    \
    ROW(141, BuildSettings,                  GlobalGameManager,    false, false)    \
    ROW(142, AssetBundle,                    NamedObject,          false, false)    \
    ROW(147, ResourceManager,                GlobalGameManager,    false, false)    \
    ROW(148, NetworkView,                    Behaviour,            false, false)    \
    ROW(149, NetworkManager,                 GlobalGameManager,    false, false)    \
    ROW(150, PreloadData,                    NamedObject,          false, false)    \
    ROW(155, MasterServerInterface,          GlobalGameManager,    false, false)    \
    ROW(157, LightmapSettings,               LevelGameManager,     false, false)    \
    ROW(180, AudioBehaviour,                 Behaviour,            true,  false)    \
    ROW(198, ParticleSystem,                 Component,            false, true)     \
    ROW(199, ParticleSystemRenderer,         Renderer,             false, true)     \
    ROW(201, ShaderVariantCollection,        NamedObject,          false, false)    \
    ROW(212, SpriteRenderer,                 Renderer,             false, true)     \
    ROW(213, Sprite,                         NamedObject,          false, false)    \
    ROW(222, CanvasRenderer,                 Component,            false, true)     \
    ROW(223, Canvas,                         Behaviour,            false, true)     \
    ROW(224, RectTransform,                  Transform,            false, true)     \
    ROW(225, CanvasGroup,                    Behaviour,            false, true)     \
    ROW(258, LightProbes,                    NamedObject,          false, false)    \
    ROW(271, SampleClip,                     NamedObject,          false, false)    \
    ROW(300, RuntimeInitializeOnLoadManager, GlobalGameManager,    false, false)    \
    ROW(320, DirectorPlayer,                 Behaviour,            true,  false)
// clang-format on

namespace ClassID
{
#define TAVRO_CLASS_ID(classID, name, base, isAbstract, secondFlag) constexpr int32_t k##name = classID;
TAVRO_CLASS_TABLE(TAVRO_CLASS_ID)
#undef TAVRO_CLASS_ID
// Object's base.
constexpr int32_t kNone = -1;
// IDs of the file format that this build registers no class for: tests by them
// find no object, and objects of them are told apart by ID alone.
constexpr int32_t kAnimationClip = 74;
constexpr int32_t kClass156 = 156; // its own queue when loaded objects are woken; unnamed in the format
// A game object's components of it that cannot be loaded are dropped without
// a report; unnamed in the format.
constexpr int32_t kClass17 = 17;
// The 2-D effectors' base: no class of this build derives from it, so no
// 2-D collider is ever used by one.
constexpr int32_t kEffector2D = 248;
// The legacy particles' world collider: no class of this build registers it;
// an emitter looks it up on its game object by ID alone.
constexpr int32_t kLegacyWorldParticleCollider = 76;
// The legacy particles' renderer: likewise looked up by ID alone.
constexpr int32_t kLegacyParticleRenderer = 26;
// The text-mesh component: fonts look for its objects by ID to rebuild them.
constexpr int32_t kTextMesh = 102;
// The legacy animation component: a network view synchronises one by ID.
constexpr int32_t kAnimation = 111;
// Procedural textures follow their materials' reloads, not the textures'.
constexpr int32_t kProceduralTexture = 186;
} // namespace ClassID

// The rows in ascending class ID (Object included).
const ClassTableRow* GetClassTable();
int GetClassTableSize();
// The row of a class ID, or null.
const ClassTableRow* FindClassTableRow(int32_t classID);

// What a class's own code provides for its registration. IMPLEMENT_OBJECT_CLASS
// also records what the class's declaration says (its C++ name and its base's
// ID), so that registration can hold the declaration against the table row.
struct ClassImplementation
{
    ObjectFactory factory = nullptr;
    int32_t size = 0;
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
    const char* declaredName = nullptr; // null: nothing declared to check
    int32_t declaredBaseClassID = -1;
    // A test's stand-in takes another class's ID under a name of its own; its
    // declared base may be any ancestor of the row's class.
    bool isStandIn = false;
};

// Records a class's implementation; false (with an error) for an ID the table
// does not have. Must run before RegisterAllClasses.
bool SetClassImplementation(int32_t classID, const ClassImplementation& implementation);

// Holds a declaration against its table row: true when the declared name is
// the row's and the declared base is the row's base (for a stand-in: the row's
// base or one of its ancestors). Reports every disagreement and answers false.
bool CheckClassDeclaration(int32_t classID, const ClassImplementation& implementation);

// Checks every supplied declaration against its row, then registers the
// callbacks of every class of the table except Object (which its subclasses
// register on demand) with the process-wide registry. False when a supply was
// refused or a declaration disagrees with its row: start-up must not go on.
bool RegisterAllClasses();
// Undoes RegisterAllClasses at shutdown, so that a second start in the same
// process supplies and registers the classes anew.
void ForgetClassRegistration();

// Supplies the implementation of ClassName from its source file. It defines
// ClassName::RegisterClassImplementation(), which a static initializer runs; a
// module lists its classes once, in RegisterClassImplementations<...>(), which
// start-up calls so that the linker cannot drop a class whose source nothing
// else references (calling it twice is harmless). The free function
// RegisterClassImplementation_ClassName() does the same.
#define IMPLEMENT_OBJECT_CLASS(ClassName, initialize, postInitialize, cleanup)                               \
    TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, false)
// The same for a test's stand-in that takes the ID of a class whose own code
// lives elsewhere (see ClassImplementation::isStandIn).
#define IMPLEMENT_STAND_IN_CLASS(ClassName, initialize, postInitialize, cleanup)                             \
    TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, true)

#define TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, standIn)                \
    void ClassName::RegisterClassImplementation()                                                            \
    {                                                                                                        \
        SetClassImplementation(ClassName::kClassID,                                                          \
                               ClassImplementation{FactoryOf<ClassName>(), int32_t(sizeof(ClassName)),       \
                                                   (initialize), (postInitialize), (cleanup), #ClassName,    \
                                                   ClassName::Super::kClassID, (standIn)});                  \
    }                                                                                                        \
    void RegisterClassImplementation_##ClassName()                                                           \
    {                                                                                                        \
        ClassName::RegisterClassImplementation();                                                            \
    }                                                                                                        \
    namespace                                                                                                \
    {                                                                                                        \
    const bool g_ClassImplementationRegistered_##ClassName =                                                 \
        (ClassName::RegisterClassImplementation(), true);                                                    \
    }

// A module's one list of its classes: supplies each one's implementation.
template <class... Classes> void RegisterClassImplementations()
{
    (Classes::RegisterClassImplementation(), ...);
}
