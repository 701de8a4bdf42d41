/*
 * Sets up the surroundings that the text tests run in: a recording graphics device, a glyph
 * rasterizer with fixed results, a frame clock, a ready font and a private folder of installed
 * fonts. A helper's constructor puts its part in place and its destructor takes it away, so the
 * order of declaration in a test decides the order of setup and teardown.
 */
#include "tests/ui/text/TextTestSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/uikit/UIKitFontLookup.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/TimeManager.h"

using TextRenderingPrivate::Font;

// Widens one char to one unit without decoding, so it suits ASCII text.
std::vector<uint16_t> Units(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

TextTestDevice::TextTestDevice()
{
    Caps().npotSupport = 2;
    Caps().maxTextureSize = 4096;
    m_Device = new RecordingGfxDevice();
    m_Current = new ScopedCurrentGfxDevice(m_Device);
}

TextTestDevice::~TextTestDevice()
{
    // Ends the current-device scope before the device it was given is deleted.
    delete m_Current;
    delete m_Device;
}

namespace
{
// Globals, because the rasterizer is installed as a bare function pointer that carries no object;
// two StubGlyphs would share them.
int32_t g_StubWidth = 10, g_StubRows = 20;
std::vector<uint8_t> g_StubPixels;
} // namespace

StubGlyphs::StubGlyphs(int32_t width, int32_t rows)
{
    SetSize(width, rows);
    // The list is static and would otherwise keep the requests of earlier tests.
    Requests().clear();
    FontEngine::SetGlyphRasterizer(&Rasterize);
}

StubGlyphs::~StubGlyphs()
{
    FontEngine::SetGlyphRasterizer(nullptr);
}

void StubGlyphs::SetSize(int32_t width, int32_t rows)
{
    g_StubWidth = width;
    g_StubRows = rows;
}

std::vector<StubGlyphs::Request>& StubGlyphs::Requests()
{
    static std::vector<Request> requests;
    return requests;
}

// Records the request and returns a filled block that ignores the requested size and style. The
// advance is the width plus 1, so 10 gives 11.
bool StubGlyphs::Rasterize(Font&, uint32_t code, int32_t size, float, uint32_t style, RenderedGlyph& glyph)
{
    Requests().push_back({code, size, style});
    if (code == ' ')
    {
        // A space has no pixels, only its advance.
        glyph.advance = float(g_StubWidth + 1);
        return true;
    }
    // The buffer is shared: pixels stay valid until the next glyph with pixels is made.
    g_StubPixels.assign(size_t(g_StubWidth) * size_t(g_StubRows), 255);
    glyph.pixels = g_StubPixels.empty() ? nullptr : g_StubPixels.data();
    glyph.width = g_StubWidth;
    glyph.rows = g_StubRows;
    glyph.pitch = g_StubWidth;
    // Starts at the glyph's top, 20 above the baseline by default, and has a negative height that
    // brings it down to 0.
    glyph.rect = Rectf(0.0f, float(g_StubRows), float(g_StubWidth), -float(g_StubRows));
    glyph.advance = float(g_StubWidth + 1);
    return true;
}

TestFrames::TestFrames()
{
    m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Time);
    m_Time->ResetTime(true);
}

TestFrames::~TestFrames()
{
    // Clears the table first so that it does not point to a deleted manager.
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(m_Time);
}

void TestFrames::Step(int count)
{
    for (int i = 0; i < count; ++i)
        m_Time->Update();
}

int32_t TestFrames::Frame() const
{
    return m_Time->GetFrameCount();
}

StubFont::StubFont(int32_t fontSize)
{
    m_Texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    m_Font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    m_Font->Reset();
    m_Font->m_ConvertCase = Font::kDynamicFont;
    m_Font->m_FontSize = fontSize;
    m_Font->m_Ascent = 12.0f;
    m_Font->m_LineSpacing = 16.0f;
    m_Font->m_FontNames.emplace_back("Stub");
    m_Font->m_Texture = m_Texture;
    m_Font->OnLoaded(kAwakeFromLoadFromFile);
}

StubFont::~StubFont()
{
    DeleteObjectLocked(m_Font);
    DeleteObjectLocked(m_Texture);
}

std::string PrivateFontSet::FontPath(const char* file)
{
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

PrivateFontSet::PrivateFontSet()
{
    // The process id keeps test processes that run at the same time apart.
    m_Folder =
        (std::filesystem::temp_directory_path() / ("tavro-fonts-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(m_Folder + "/fonts");
    for (const char* file :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
    {
        // A link that already exists is no reason to stop, so errors are dropped here.
        std::error_code ignored;
        std::filesystem::create_symlink(FontPath(file), m_Folder + "/fonts/" + file, ignored);
    }
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><dir>" +
                      m_Folder + "/fonts</dir><cachedir>" + m_Folder + "/cache</cachedir></fontconfig>";
    m_Loaded = SetSystemFontConfiguration(xml.c_str());
}

PrivateFontSet::~PrivateFontSet()
{
    // Leaves the private configuration before its folder is removed. remove_all deletes the links,
    // not the font files they point to.
    SetSystemFontConfiguration(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}
