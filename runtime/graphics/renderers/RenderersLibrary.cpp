/*
 * Hands the renderer classes to the engine's class table; RenderersStartUp only packages the
 * address of RegisterRendererClasses in a start-up record, so asking for the record registers
 * nothing until that function is called through it.
 */
#include "runtime/graphics/renderers/RenderersLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/graphics/renderers/TrailRenderer.h"

void RegisterRendererClasses()
{
    RegisterClassImplementations<Renderer, MeshRenderer, MeshFilter, SkinnedMeshRenderer, TrailRenderer,
                                 GraphicsSettings>();
}

EngineLibraryStartUp RenderersStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kRenderers, &RegisterRendererClasses, nullptr};
}
