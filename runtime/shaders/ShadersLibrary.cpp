/*
 * Connects the shader library to engine start-up. ShadersStartUp hands over two callbacks:
 * SupplyShaderClasses, which registers the library's object classes and the RenderSettings
 * post-initialisation, and InstallShaderHooks, which installs the shader asset binding and the
 * object through which texture reloads reach procedural materials.
 */
#include "runtime/shaders/ShadersLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/texture/TextureReloads.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderAssetBinding.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"

namespace
{
// Procedural materials hold textures of their own that a texture reload
// must reach.
class ProceduralTextures final : public IProceduralTextures
{
public:
    void TexturesReloaded(bool unload, bool reload) override
    {
        ProceduralMaterial::ReloadAll(unload, reload);
    }
};

// Has static storage, so the pointer handed over in InstallShaderHooks stays valid while the
// process runs.
ProceduralTextures g_ProceduralTextures;

void InstallShaderHooks()
{
    InstallShaderAssetBinding();
    SetProceduralTextures(&g_ProceduralTextures);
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
    return EngineLibraryStartUp{EngineLibrary::kShaders, &SupplyShaderClasses, &InstallShaderHooks};
}
