#pragma once

#include "runtime/animation/AnimationLibrary.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/web/WebBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/player/PlayerManagerClasses.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"

// Every row of the start-up order up to the player's own: the libraries the
// frame loop links, for the programs that start the engine as the player's
// libraries do (the player's and the settings' tests, the loop benchmark),
// followed by their own steps.
#define TAVRO_PLAYER_LOOP_ROWS                                                                               \
    PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(), ScriptingBindingsStartUp(), \
        SceneBindingsStartUp(), AnimationStartUp(), AnimationBindingsStartUp(), GfxDeviceStartUp(),          \
        GfxDeviceGLESStartUp(), GfxDeviceMetalStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),  \
        RenderersStartUp(), SpritesStartUp(), CameraStartUp(), EffectsStartUp(), GIStartUp(),                \
        AudioStartUp(), AudioBindingsStartUp(), RenderingBindingsStartUp(), Physics2DStartUp(),              \
        Physics2DBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(), NetworkWebStartUp(),         \
        WebBindingsStartUp(), NetworkMultiplayerStartUp(), ParticlesStartUp(), ParticleBindingsStartUp(),    \
        PlayerStartUp()
