#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/text/Font.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// UTF-16 units of an ASCII text.
std::vector<uint16_t> Units(const std::string& text);

// A recording device as the current one, 4096-pixel textures allowed.
class TextTestDevice
{
public:
    TextTestDevice();
    ~TextTestDevice();
    RecordingGfxDevice& Device() { return *m_Device; }
    GraphicsCapabilities& Caps() { return m_Caps.Get(); }
    int Uploads() const { return m_Device->CountCalls("UploadTextureSubData2D"); }

private:
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device;
    ScopedCurrentGfxDevice* m_Current;
};

// Glyphs drawn from fixed bitmaps: every code gets a glyph of the fixture's
// size (width x rows, coverage 255), advance = width + 1, top = rows; a
// space has no pixels.
class StubGlyphs
{
public:
    StubGlyphs(int32_t width, int32_t rows);
    ~StubGlyphs();
    void SetSize(int32_t width, int32_t rows);
    // Every glyph asked for: (code, size, style).
    struct Request
    {
        uint32_t code;
        int32_t size;
        uint32_t style;
    };
    static std::vector<Request>& Requests();

private:
    static bool Rasterize(TextRenderingPrivate::Font& font, uint32_t code, int32_t size, float scale,
                          uint32_t style, RenderedGlyph& glyph);
};

// A time manager in its slot while it lives, so that frames can be stepped.
class TestFrames
{
public:
    TestFrames();
    ~TestFrames();
    TestFrames(const TestFrames&) = delete;
    TestFrames& operator=(const TestFrames&) = delete;
    void Step(int count = 1);
    int32_t Frame() const;

private:
    class TimeManager* m_Time;
};

// A dynamic font over the stub glyphs (size 16, ascent 12, line spacing 16)
// with its own atlas texture, loaded, deleted at the end of its scope.
class StubFont
{
public:
    explicit StubFont(int32_t fontSize = 16);
    ~StubFont();
    StubFont(const StubFont&) = delete;
    StubFont& operator=(const StubFont&) = delete;
    TextRenderingPrivate::Font* operator->() const { return m_Font; }
    TextRenderingPrivate::Font& operator*() const { return *m_Font; }
    TextRenderingPrivate::Font* Get() const { return m_Font; }

private:
    TextRenderingPrivate::Font* m_Font;
    Texture2D* m_Texture;
};

// The installed-font lookup on a private set of the DejaVu fonts: Sans, Sans
// Bold, Serif and Mono (no italic design: italic comes from the shear).
class PrivateFontSet
{
public:
    PrivateFontSet();
    ~PrivateFontSet();
    static std::string FontPath(const char* file);
    bool Loaded() const { return m_Loaded; }

private:
    std::string m_Folder;
    bool m_Loaded = false;
};
