/*
 * Collects the getters of the rendering binding tables and passes them to the scripting side when
 * the library starts. The list holds function pointers, so no table is built here; a class whose
 * getter is left out of it is not added by this start-up.
 */
#include "runtime/bindings/rendering/RenderingBindings.h"

#include <iterator>

namespace
{
using TableGetter = ScriptingBindingTableGetter;

// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const TableGetter kBindingTables[] = {
    &GetCameraBindings,
    &GetCullingGroupBindings,
    &GetGizmosBindings,
    &GetGLBindings,
    &GetGraphicsBindings,
    &GetMaterialBindings,
    &GetMeshBindings,
    &GetMeshFilterBindings,
    &GetRendererBindings,
    &GetRenderTextureBindings,
    &GetShaderBindings,
    &GetSkinnedMeshRendererBindings,
    &GetSortingLayerBindings,
    &GetSpriteBindings,
    &GetSpriteRendererBindings,
    &GetSpriteDataUtilityBindings,
    &GetTextureBindings,
    &GetTexture2DBindings,
    &GetTrailRendererBindings,
};
// clang-format on

void AddRenderingBindingTables()
{
    static bool s_Added = false;
    // A second start-up call must not add the same tables again.
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}
} // namespace

EngineLibraryStartUp RenderingBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kRenderingBindings, nullptr, &AddRenderingBindingTables};
}
