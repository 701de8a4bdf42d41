#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed rendering classes (cameras, renderers,
// materials and shaders, meshes, textures, immediate drawing, culling
// groups). They sit above the graphics libraries they call, so they are a
// library of their own; its start-up adds their tables before the managed
// runtime registers every binding.
EngineLibraryStartUp RenderingBindingsStartUp();

// One table per managed class, in case-insensitive order of the class names.
ScriptingBindingTable GetCameraBindings();
ScriptingBindingTable GetCullingGroupBindings();
ScriptingBindingTable GetGizmosBindings();
ScriptingBindingTable GetGLBindings();
ScriptingBindingTable GetGraphicsBindings();
ScriptingBindingTable GetMaterialBindings();
ScriptingBindingTable GetMeshBindings();
ScriptingBindingTable GetMeshFilterBindings();
ScriptingBindingTable GetRendererBindings();
ScriptingBindingTable GetRenderTextureBindings();
ScriptingBindingTable GetShaderBindings();
ScriptingBindingTable GetSkinnedMeshRendererBindings();
ScriptingBindingTable GetSortingLayerBindings();
ScriptingBindingTable GetSpriteBindings();
ScriptingBindingTable GetSpriteRendererBindings();
ScriptingBindingTable GetSpriteDataUtilityBindings();
ScriptingBindingTable GetTextureBindings();
ScriptingBindingTable GetTexture2DBindings();
ScriptingBindingTable GetTrailRendererBindings();

// Whether reading the screen back into textures is allowed: set at start-up,
// cleared for good once a texture comes from a download that failed its
// authorization check.
bool IsScreenReadAllowed();
void ForbidScreenRead();
