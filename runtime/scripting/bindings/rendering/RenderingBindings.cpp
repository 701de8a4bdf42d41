/*
 * Registers the binding tables of the rendering classes, and hands the engine the function that
 * does so inside a start-up record. Nothing is added until that function is called, and further
 * calls do nothing.
 */
#include "runtime/scripting/bindings/rendering/RenderingBindings.h"

namespace
{
using TableGetter = ScriptingBindingTable (*)();

// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const TableGetter kBindingTables[] = {
    &GetCameraBindings,
    &GetCullingGroupBindings,
    &GetGizmosBindings,
    &GetGLBindings,
    &GetMaterialBindings,
    &GetMeshBindings,
    &GetMeshFilterBindings,
    &GetRendererBindings,
    &GetRenderTextureBindings,
    &GetShaderBindings,
    &GetSortingLayerBindings,
    &GetTextureBindings,
    &GetTexture2DBindings,
};
// clang-format on

void AddRenderingBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    // Walks the array itself, so a new getter in the list needs no count updated.
    for (TableGetter getter : kBindingTables)
    {
        ScriptingBindingTable table = getter();
        AddScriptingBindingTable(table.entries, table.count);
    }
}
} // namespace

EngineLibraryStartUp RenderingBindingsStartUp()
{
    // Only the function's address is stored here; the first slot of the record stays empty.
    return EngineLibraryStartUp{nullptr, &AddRenderingBindingTables};
}
