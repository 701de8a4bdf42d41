// Feeds arbitrary bytes to a font. The first byte picks the form: with its low
// bit clear the rest are the stored bytes of a font asset under its own
// layout (bit 1 the byte order); with it set the rest are an embedded font
// file of a dynamic font (size from the upper bits), opened by FreeType. A
// font that loads is asked for glyphs, lays out a short text with markup and
// is written back.

#include <cstdint>
#include <vector>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/Font.h"
#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/TextLibrary.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

using TextRenderingPrivate::Font;

namespace
{
Texture2D* g_Atlas = nullptr;

bool StartOnce()
{
    InstallQuietRecordingDevice();
    GetGraphicsCapabilities().npotSupport = 2;
    GetGraphicsCapabilities().maxTextureSize = 2048;
    static const EngineLibraryStartUp libraries[] = {SettingsStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                                     MeshStartUp(),     ShadersStartUp(),   TextStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return false;
    g_Atlas = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    return true;
}

void Exercise(Font& font)
{
    static const uint16_t kCodes[] = {'A', 'g', ' ', '\t', 0xE9, 0x4E2D, 0xD83D, 0xDE00, 0xFFFF, 0};
    for (uint16_t code : kCodes)
    {
        font.HasCharacter(code, 0, 0);
        font.HasCharacter(code, 24, 1);
        font.GetCharacterAdvance(code, 0, 0);
    }
    font.RequestCharacters(kCodes, int32_t(std::size(kCodes)), 0, 0, nullptr, 1.0f);
    font.RequestCharacters(kCodes, int32_t(std::size(kCodes)), 40, 3, nullptr, 2.0f);
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterInfo('A', 0, 0, vert, uv, flipped);
    font.GetCharacterIndexAtWidth(kCodes, int32_t(std::size(kCodes)), 0, 0, 30.0f);

    TextGenerationSettings settings;
    settings.font = &font;
    settings.richText = true;
    settings.generationExtents = Vector2f(120.0f, 60.0f);
    settings.pivot = Vector2f(0.5f, 0.5f);
    NativeTextGenerator generator;
    generator.Populate("Ag <b>bold</b> <size=30>big</size>\n\tend", settings);
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 4;
    settings.resizeTextMaxSize = 60;
    generator.Populate("a longer line that wraps, then <i>slants</i>", settings);
}

void FeedAsset(bool bigEndian, const uint8_t* data, size_t size)
{
    Font layout(kMemBaseObject, kCreateObjectFromNonMainThread);
    TypeTree tree;
    SerializedFileWriter::BuildValueTypeTree(layout, Font::GetClassStringStatic(), tree);
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    if (ReadStoredBytesInto(*font, tree, data, size, bigEndian))
    {
        font->m_Texture = g_Atlas;
        font->OnLoaded(kAwakeFromLoadFromFile);
        Exercise(*font);
        dynamic_array<uint8_t> written(kMemSerialization);
        WriteValueBack(*font, written);
    }
    DeleteObjectLocked(font);
}

void FeedFontFile(int32_t fontSize, const uint8_t* data, size_t size)
{
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = fontSize;
    font->m_FontNames.emplace_back("Fuzzed");
    font->m_FontData.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    font->m_Texture = g_Atlas;
    font->OnLoaded(kAwakeFromLoadFromFile);
    Exercise(*font);
    DeleteObjectLocked(font);
}
} // namespace

// A character the font lacks is looked for among the installed fonts of the
// fallback families; fontconfig keeps allocations of its own configuration
// out of the leak checker's sight, which are not the engine's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartOnce();
    if (!started || size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        FeedAsset((data[0] & 2) != 0, data + 1, size - 1);
    else
        FeedFontFile(1 + (data[0] >> 1) % 64, data + 1, size - 1);
    return 0;
}
