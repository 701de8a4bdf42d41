// The engine's built-in resources.
#include <cmath>
#include <vector>

#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/BuiltinFont.h"
#include "tools/databuilder/BuiltinMeshes.h"
#include "tools/databuilder/SampleDataFiles.h"
#include "tools/databuilder/ShaderPrograms.h"

namespace databuilder
{
namespace
{
// Local identifiers of the built-in resources the builder provides.
constexpr int64_t kErrorShaderLocal = 17;
constexpr int64_t kClearShaderLocal = 68;
constexpr int64_t kSpritesShaderLocal = 10753;
constexpr int64_t kGUITextureShaderLocal = 9000;
constexpr int64_t kGUITextShaderLocal = 9001;
constexpr int64_t kPlainGUITextureShaderLocal = 9002;
constexpr int64_t kSpritesMaterialLocal = kSampleDefaultSpriteMaterialLocal;
// The render settings' default spot cookie.
constexpr int64_t kSoftCookieLocal = 10001;
constexpr int kSoftCookieSize = 32;
// The deferred paths' volumes: the probe box, the point lights' spheres (the
// finer one for lights large on screen) and the spot lights' pyramid.
constexpr int64_t kCubeVolumeLocal = 10202;
constexpr int64_t kIcosphereLocal = 10211;
constexpr int64_t kIcosahedronLocal = 10212;
constexpr int64_t kPyramidLocal = 10213;

// The spot cookie of lights without one of their own: white, its alpha
// falling from 1 at the centre to 0 at the edge along (1 - r)^2.
void BuildSoftCookie(Texture2D& texture)
{
    texture.SetName("Soft.psd");
    texture.InitTexture(kSoftCookieSize, kSoftCookieSize, kTexFormatRGBA32, 0, 1, -1, 0);
    std::vector<ColorRGBA> pixels(size_t(kSoftCookieSize) * kSoftCookieSize);
    const float half = float(kSoftCookieSize) / 2.0f;
    for (int y = 0; y < kSoftCookieSize; ++y)
        for (int x = 0; x < kSoftCookieSize; ++x)
        {
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float falloff = r < 1.0f ? (1.0f - r) * (1.0f - r) : 0.0f;
            pixels[size_t(y) * kSoftCookieSize + size_t(x)] =
                ColorRGBA(255, 255, 255, uint8_t(falloff * 255.0f + 0.5f));
        }
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
}
} // namespace

// The built-in resources: the error, clear and default sprite shaders, each
// with its compiled programs, the default sprite material, the spot cookie
// and the deferred paths' volume meshes.
bool WriteDefaultResources(const std::string& folder, std::string& error)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    struct BuiltinShader
    {
        int64_t localIdentifier;
        const char* name;
        const char* text;
        const char* program;
        ProgramInputs inputs;
    };
    const BuiltinShader shaders[] = {
        {kErrorShaderLocal, "Internal-ErrorShader.shader", kErrorShaderSource, kErrorShaderProgram,
         kPositionOnly},
        {kClearShaderLocal, "Internal-Clear.shader", kClearShaderSource, kClearShaderProgram, kVertexColor},
        {kSpritesShaderLocal, "Sprites-Default.shader", kSpritesShaderSource, kSpritesShaderProgram,
         kSpriteInputs},
        {kGUITextureShaderLocal, "Internal-GUITextureClip.shader", kGUITextureShaderSource,
         kGUITextureShaderProgram, kGUIInputs},
        {kGUITextShaderLocal, "Internal-GUITextureClipText.shader", kGUITextShaderSource,
         kGUITextShaderProgram, kGUIInputs},
        {kPlainGUITextureShaderLocal, "Internal-GUITexture.shader", kPlainGUITextureShaderSource,
         kPlainGUITextureShaderProgram, kSpriteInputs},
    };
    for (const BuiltinShader& builtin : shaders)
    {
        StoredShader stored;
        stored.name = builtin.name;
        stored.script = builtin.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, builtin.program}}, builtin.inputs, stored))
        {
            error = std::string("cannot compress the programs of ") + builtin.name;
            return false;
        }
        writer.AddValue(builtin.localIdentifier, Shader::kClassID, "Shader", stored);
    }
    // The sprite renderer's default material, over the sprite shader.
    // The shader is already in the file: its stand-in only lends the material
    // its reference and is not written.
    LocalIdentifierReferences references;
    WrittenObjects written, referenced;
    Material& sprites = written.Make<Material>(Reference(0, kSpritesMaterialLocal));
    sprites.SetName("Sprites-Default");
    sprites.SetShader(&referenced.Make<Shader>(Reference(0, kSpritesShaderLocal)));
    BuildSoftCookie(written.Make<Texture2D>(Reference(0, kSoftCookieLocal)));
    BuildCube(written.Make<Mesh>(Reference(0, kCubeVolumeLocal)));
    BuildLightSphere(written.Make<Mesh>(Reference(0, kIcosphereLocal)), "icosphere", 2);
    BuildLightSphere(written.Make<Mesh>(Reference(0, kIcosahedronLocal)), "icosahedron", 0);
    BuildLightPyramid(written.Make<Mesh>(Reference(0, kPyramidLocal)));
    if (!BuildBuiltinFont(written, error))
        return false;
    written.AddTo(writer);
    return Write(writer, folder, "tavro default resources", error);
}
} // namespace databuilder
