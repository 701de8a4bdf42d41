#include "runtime/shaders/ShadersLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderAssetBinding.h"
#include "runtime/shaders/ShaderVariantCollection.h"

namespace
{
constexpr int32_t kRenderSettingsClassID = 104;
} // namespace

void SupplyShaderClasses()
{
    ClassImplementation implementation;
    implementation.postInitialize = &InitializeBuiltinTextures;
    SetClassImplementation(kRenderSettingsClassID, implementation);
    RegisterClassImplementations<Shader, ScriptMapper, Material, ShaderVariantCollection>();
}

EngineLibraryStartUp ShadersStartUp()
{
    return EngineLibraryStartUp{&SupplyShaderClasses, &InstallShaderAssetBinding};
}
