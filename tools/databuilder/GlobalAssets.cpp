// The global managers' assets and the resource file of their clips.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/audio/AudioClip.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/SampleDataFiles.h"
#include "tools/databuilder/ShaderPrograms.h"

namespace databuilder
{
namespace
{
// Appends the file to bytes in blocks of up to 64 KiB. What bytes held before stays in front, so
// the caller passes an empty string. An empty file is a success that appends nothing; after a
// failure bytes may hold the part read so far.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. It has to be asked before fclose ends the stream.
    bool read = std::ferror(file) == 0;
    return std::fclose(file) == 0 && read;
}

// One drawing of the art generator as two text assets: its PNG bytes
// ("<stem>-atlas") and its description ("<stem>-layout"), at local and the
// one after it.
bool AddDrawnPair(SerializedFileWriter& writer, const char* folder, const std::string& stem, const char* what,
                  int64_t& local, std::string& error)
{
    // The order matters: the PNG takes the lower identifier and the description the next one, and
    // WriteGlobalManagers pairs "-atlas" and "-layout" with identifiers in that same order.
    for (const char* extension : {".png", ".txt"})
    {
        std::string path = std::string(folder) + "/" + stem + extension;
        std::string bytes;
        if (!ReadWholeFile(path, bytes))
        {
            error = std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
            return false;
        }
        TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        // extension[1] is the letter after the dot, 'p' for ".png" and 't' for ".txt", so a stem
        // "hud" gives "hud-atlas" and then "hud-layout".
        asset.SetName((stem + (extension[1] == 'p' ? "-atlas" : "-layout")).c_str());
        // The length is passed along because PNG data contains zero bytes, at which a plain C
        // string would end.
        asset.SetScript(EngineString(bytes.data(), bytes.size()));
        // local is the caller's counter, so it runs on from pair to pair: starting at n, the first
        // stem takes n and n + 1, the second n + 2 and n + 3.
        writer.AddValue(local++, TextAsset::kClassID, "TextAsset", asset);
    }
    return true;
}
} // namespace

// The global managers' assets: the preload list (the unlit shader), the
// unlit shader with its OpenGL ES 3 and desktop core programs, the 2-D
// toolkit's sprite shader, the cube-map utilities' shaders, the canvases'
// default shader, and the atlases
// and fonts artgen drew.
bool WriteGlobalAssets(const std::string& folder, const GameContent& content, std::string& error)
{
    LocalIdentifierReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    // Both shaders named here, the unlit one and the sky's, are written further down into this
    // same file, hence file 0.
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kUnlitShaderLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kSkyShaderLocal)));
    writer.AddValue(kPreloadDataLocal, PreloadData::kClassID, "PreloadData", preload);

    StoredShader unlit;
    unlit.name = kSampleUnlitShaderName;
    unlit.script = kUnlitShaderSource;
    // Each entry pairs a program type with its source. Here and for the shaders below, a failed
    // compile returns before Write is reached at the end, with the shader's name in the error.
    if (!CompilePrograms(
            {{kGpuProgramTypeGLES3, kUnlitShaderProgram}, {kGpuProgramTypeGLCore32, kUnlitShaderCoreProgram}},
            kPositionOnly, unlit, UnlitMetalRecords()))
    {
        error = std::string("cannot compress the programs of ") + kSampleUnlitShaderName;
        return false;
    }
    writer.AddValue(kUnlitShaderLocal, Shader::kClassID, "Shader", unlit);

    StoredShader sky;
    sky.name = kSampleSkyShaderName;
    sky.script = kSkyShaderSource;
    if (!CompilePrograms(
            {{kGpuProgramTypeGLES3, kSkyShaderProgram}, {kGpuProgramTypeGLCore32, kSkyShaderCoreProgram}},
            kPositionOnly, sky))
    {
        error = std::string("cannot compress the programs of ") + kSampleSkyShaderName;
        return false;
    }
    writer.AddValue(kSkyShaderLocal, Shader::kClassID, "Shader", sky);

    StoredShader toolkitSprites;
    toolkitSprites.name = kToolkitSpriteShaderName;
    toolkitSprites.script = kToolkitSpriteShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kToolkitSpriteShaderProgram}}, kSpriteInputs,
                         toolkitSprites))
    {
        error = std::string("cannot compress the programs of ") + kToolkitSpriteShaderName;
        return false;
    }
    writer.AddValue(kToolkitSpriteShaderLocal, Shader::kClassID, "Shader", toolkitSprites);

    // The cube shaders take consecutive identifiers in the order of kCubeShaders.
    // WriteGlobalManagers counts through the same table from the same start, so both must go on
    // walking it alike.
    int64_t cubeLocal = kFirstCubeShaderLocal;
    for (const CubeShader& cube : kCubeShaders)
    {
        StoredShader stored;
        stored.name = cube.name;
        stored.script = cube.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, cube.program}}, kDirectionInputs, stored))
        {
            error = std::string("cannot compress the programs of ") + cube.name;
            return false;
        }
        writer.AddValue(cubeLocal++, Shader::kClassID, "Shader", stored);
    }
    StoredShader blitCopy;
    blitCopy.name = kBlitCopyShaderName;
    blitCopy.script = kBlitCopyShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kBlitCopyShaderProgram}}, kTexturedInputs, blitCopy))
    {
        error = std::string("cannot compress the programs of ") + kBlitCopyShaderName;
        return false;
    }
    writer.AddValue(kBlitCopyShaderLocal, Shader::kClassID, "Shader", blitCopy);
    StoredShader collectShadows;
    collectShadows.name = kCollectShadowsShaderName;
    collectShadows.script = kCollectShadowsShaderSource;
    // One shader holds two programs of the same type here, the second being the soft one; both
    // read the same inputs.
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kCollectShadowsShaderProgram},
                          {kGpuProgramTypeGLES3, kCollectShadowsSoftShaderProgram}},
                         kCollectorInputs, collectShadows))
    {
        error = std::string("cannot compress the programs of ") + kCollectShadowsShaderName;
        return false;
    }
    writer.AddValue(kCollectShadowsShaderLocal, Shader::kClassID, "Shader", collectShadows);
    // The flare and halo shaders differ only in identifier, name and sources, so one loop with one
    // input layout serves both.
    const struct
    {
        int64_t local;
        const char* name;
        const char* text;
        const char* program;
    } overlays[] = {
        {kFlareShaderLocal, kFlareShaderName, kFlareShaderSource, kFlareShaderProgram},
        {kHaloShaderLocal, kHaloShaderName, kHaloShaderSource, kHaloShaderProgram},
    };
    for (const auto& overlay : overlays)
    {
        StoredShader stored;
        stored.name = overlay.name;
        stored.script = overlay.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, overlay.program}}, kColorTexturedInputs, stored))
        {
            error = std::string("cannot compress the programs of ") + overlay.name;
            return false;
        }
        writer.AddValue(overlay.local, Shader::kClassID, "Shader", stored);
    }
    StoredShader uiDefault;
    uiDefault.name = kUIDefaultShaderName;
    uiDefault.script = kUIDefaultShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kUIDefaultShaderProgram}}, kSpriteInputs, uiDefault))
    {
        error = std::string("cannot compress the programs of ") + kUIDefaultShaderName;
        return false;
    }
    writer.AddValue(kUIDefaultShaderLocal, Shader::kClassID, "Shader", uiDefault);
    // Numbered by position in kGIShaders, just as WriteGlobalManagers counts them when it fills
    // the script mapper.
    int64_t giShaderLocal = kFirstGIShaderLocal;
    for (const GIShader& gi : kGIShaders)
    {
        StoredShader stored;
        stored.name = gi.name;
        stored.script = gi.text;
        // An entry with a meta program gets it as a second program, together with the deferred
        // records; an entry whose metaProgram is null gets its main program alone and no records.
        const bool compiled = gi.metaProgram != nullptr
                                  ? CompilePrograms({{kGpuProgramTypeGLES3, gi.program},
                                                     {kGpuProgramTypeGLES3, gi.metaProgram}},
                                                    gi.inputs, stored, StandardDeferredRecords())
                                  : CompilePrograms({{kGpuProgramTypeGLES3, gi.program}}, gi.inputs, stored);
        if (!compiled)
        {
            error = std::string("cannot compress the programs of ") + gi.name;
            return false;
        }
        writer.AddValue(giShaderLocal++, Shader::kClassID, "Shader", stored);
    }
    // Adds to the same writer and is given error to fill, so a failure is passed on without a
    // message of its own here.
    if (!WriteDeferredShaders(writer, error))
        return false;

    // Every stem uses up two identifiers. The resources' index in WriteGlobalManagers repeats this
    // walk over AtlasStems and FontStems, so a change to the order or the count on one side alone
    // would make a path lead to the wrong asset.
    int64_t atlasLocal = kFirstAtlasLocal;
    for (const std::string& stem : AtlasStems())
        if (!AddDrawnPair(writer, TAVRO_GAME_ART_DIR, stem, "atlas", atlasLocal, error))
            return false;
    int64_t fontLocal = kFirstFontLocal;
    for (const std::string& stem : FontStems())
        if (!AddDrawnPair(writer, TAVRO_GAME_FONT_DIR, stem, "font", fontLocal, error))
            return false;
    int64_t documentLocal = kFirstDocumentLocal;
    for (const GameDocument& document : content.documents)
    {
        TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        // The name is what follows the first slash: "texts/intro" gives "intro" and "texts/a/b"
        // gives "a/b". Without a slash find returns npos, and npos + 1 wraps to 0, so the whole
        // path is kept.
        asset.SetName(document.resourcePath.substr(document.resourcePath.find('/') + 1).c_str());
        asset.SetScript(EngineString(document.text.data(), document.text.size()));
        writer.AddValue(documentLocal++, TextAsset::kClassID, "TextAsset", asset);
    }
    // The clips decode their wave files whole when loaded, from the slice of
    // the resource file (relative to the data folder, the player's current
    // folder) that holds them.
    int64_t clipLocal = kFirstClipLocal;
    // Clips are numbered in the order of content.clips, which the index in WriteGlobalManagers
    // follows too.
    for (const SoundClip& sound : content.clips)
    {
        AudioClip clip(kMemBaseObject, kCreateObjectFromNonMainThread);
        clip.SetName(sound.name.c_str());
        clip.m_LoadType = AudioClip::kDecompressOnLoad;
        clip.m_Channels = sound.facts.channels;
        clip.m_Frequency = sound.facts.rate;
        clip.m_BitsPerSample = sound.facts.bitsPerSample;
        // The length in seconds, divided as doubles so that the fraction survives: 22050 frames at
        // a rate of 44100 give 0.5. The rate must not be zero.
        clip.m_Length = float(double(sound.facts.frames) / double(sound.facts.rate));
        clip.m_PreloadAudioData = true;
        clip.m_Resource.m_Source = kSoundResourceFile;
        // Offset and size describe the slice that WriteSoundResource fills from the same content,
        // so both functions must be given the same clips with their offsets already set.
        clip.m_Resource.m_Offset = sound.offset;
        clip.m_Resource.m_Size = sound.wave.size();
        writer.AddValue(clipLocal++, AudioClip::kClassID, "AudioClip", clip);
    }
    return Write(writer, folder, kGlobalAssetsFileName, error);
}

// The clips' wave files one after the other, each at its offset.
bool WriteSoundResource(const std::string& folder, const GameContent& content, std::string& error)
{
    std::string bytes;
    for (const SoundClip& clip : content.clips)
    {
        // Pads with zeros up to the clip's offset: after a 10-byte wave at offset 0, a clip at
        // offset 16 gets six zero bytes in front of it. Offsets must rise without overlapping,
        // since a smaller one would make resize cut off the end of the wave before.
        bytes.resize(size_t(clip.offset), '\0');
        bytes += clip.wave;
    }
    const std::string path = folder + "/" + kSoundResourceFile;
    FILE* file = std::fopen(path.c_str(), "wb");
    // With no clips there are zero bytes to write, the comparison holds and an empty file is the
    // successful result.
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failing fclose counts as a failed
    // write.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}
} // namespace databuilder
