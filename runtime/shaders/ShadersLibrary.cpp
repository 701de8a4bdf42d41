#include "runtime/shaders/ShadersLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/texture/TextureHooks.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderAssetBinding.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"

namespace
{
void InstallShaderHooks()
{
    InstallShaderAssetBinding();
    // Procedural materials hold textures of their own that a texture reload
    // must reach.
    TextureHooks hooks = GetTextureHooks();
    hooks.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureHooks(hooks);
}
} // namespace

void SupplyShaderClasses()
{
    ClassImplementation implementation;
    implementation.postInitialize = &InitializeBuiltinTextures;
    SetClassImplementation(ClassID::kRenderSettings, implementation);
    RegisterClassImplementations<Shader, ScriptMapper, Material, ShaderVariantCollection>();
}

EngineLibraryStartUp ShadersStartUp()
{
    return EngineLibraryStartUp{&SupplyShaderClasses, &InstallShaderHooks};
}
