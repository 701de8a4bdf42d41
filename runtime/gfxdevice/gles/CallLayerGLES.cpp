/*
 * Finds the GL functions by name, runs the capability and format detection on them, and answers
 * extension and driver-string queries. Init sets the order: entry points first, then capabilities,
 * which may change the level, then the tables for the final level. The extension queries choose
 * their GL call by m_Level and need the entry points loaded. The layer initialised last is the one
 * that free functions reach, until it is destroyed.
 */
#include "runtime/gfxdevice/gles/CallLayerGLES.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CapsGLES.h"
#include "runtime/gfxdevice/gles/EntryPointAliasesGLES.h"
#include "runtime/gfxdevice/gles/GLESShell.h"

namespace
{
CallLayerGLES* g_CurrentLayer = nullptr;

void* CurrentShellContext()
{
    return GetGLESShell().GetCurrentContext();
}
} // namespace

CallLayerGLES* GetCurrentCallLayerGLES()
{
    return g_CurrentLayer;
}

CallLayerGLES::CallLayerGLES() : m_Caps(&GetGraphicsCapabilities())
{
    // Zeroing leaves valid false, the state in which most wrappers call GL whatever the cache
    // holds.
    std::memset(static_cast<void*>(&m_Cache), 0, sizeof(m_Cache));
    m_Tables = TavroNew<TranslationTablesGLES>(kMemGfxDevice);
    for (int unit = 0; unit < kMaxTextureUnitsGLES; ++unit)
    {
        m_Cache.texture[unit] = 0;
        m_Cache.textureDimension[unit] = kTexDim2D;
        // A 0 here would claim that no sampler is bound, which is not known yet.
        m_Cache.sampler[unit] = kUnknownGLName;
    }
    m_Cache.activeTextureUnit = kUnknownGLName;
    m_Cache.context = CurrentShellContext();
    m_Cache.ownerThread = pthread_self();
}

CallLayerGLES::~CallLayerGLES()
{
    TavroDelete(m_Tables, kMemGfxDevice);
    // A layer initialised later stays current when an older one goes.
    if (g_CurrentLayer == this)
        g_CurrentLayer = nullptr;
}

void CallLayerGLES::Init(GraphicsCapabilities& caps, int& level)
{
    m_Cache.context = CurrentShellContext();
    g_CurrentLayer = this;
    // Only the address is kept, so caps has to live as long as the layer uses it.
    m_Caps = &caps;
    m_Level = level;
    caps.gles.glesLevel = level;
    LoadEntryPoints(level);
    DetectCapsGLES(*this, caps, level);
    // Detection may have lowered the level, and the tables are built for the result.
    m_Level = level;
    m_Tables->Build(caps, level);
    DetectRenderTextureFormatsGLES(*this, caps);
}

void CallLayerGLES::LoadEntryPoints(int level)
{
    // HasExtension, called for some aliases below, chooses its query by this level.
    m_Level = level;
    m_GL = EntryPointsGLES();
    // This pass has to finish before the aliases, because their extension rule calls HasExtension,
    // which needs the query functions loaded here.
    for (int slot = 0; slot < kNamedEntryPointSlotCountGLES; ++slot)
        m_GL.SetSlot(slot, LookUpGLFunction(GetEntryPointSlotName(slot)));
    for (const EntryPointAliasGLES& alias : GetEntryPointAliasesGLES())
    {
        if (level < alias.firstLevel || level > alias.lastLevel)
            continue;
        // Read anew for each alias: among several if-empty aliases of one slot the first one found
        // wins, whereas a replacing alias found later overrides what is there.
        bool empty = m_GL.GetSlot(alias.slot) == nullptr;
        switch (alias.rule)
        {
        case EntryPointAliasGLES::Rule::kReplaceWhenFound:
            if (void* address = LookUpGLFunction(alias.name))
                m_GL.SetSlot(alias.slot, address);
            break;
        case EntryPointAliasGLES::Rule::kIfEmpty:
            if (empty)
                m_GL.SetSlot(alias.slot, LookUpGLFunction(alias.name));
            break;
        case EntryPointAliasGLES::Rule::kIfExtension:
            if (empty && HasExtension(alias.extension))
                m_GL.SetSlot(alias.slot, LookUpGLFunction(alias.name));
            break;
        }
    }
}

bool CallLayerGLES::HasExtension(const char* name) const
{
    // The argument makes every extension count as absent, so LoadEntryPoints skips the extension
    // aliases too; GetExtensionString still lists them.
    if (name == nullptr || *name == '\0' || HasCommandLineArgument("no-extensions"))
        return false;
    if (m_Level == 1)
    {
        if (m_GL.glGetString == nullptr)
            return false;
        const char* list = reinterpret_cast<const char*>(m_GL.glGetString(GL_EXTENSIONS));
        if (list == nullptr)
            return false;
        // A whole entry of the blank-separated list: it starts the list or
        // follows a blank, and ends at a blank or the end.
        size_t length = std::strlen(name);
        // Looking for GL_EXT_a in "GL_EXT_ab GL_EXT_a", the first hit is followed by b and
        // rejected; the search resumes one character on and accepts the second.
        for (const char* found = std::strstr(list, name); found != nullptr;
             found = std::strstr(found + 1, name))
        {
            bool startsEntry = found == list || found[-1] == ' ';
            bool endsEntry = found[length] == ' ' || found[length] == '\0';
            if (startsEntry && endsEntry)
                return true;
        }
        return false;
    }
    if (m_GL.glGetIntegerv == nullptr || m_GL.glGetStringi == nullptr)
        return false;
    // Stays 0 if the query fails, and the loop then finds nothing.
    GLint count = 0;
    m_GL.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(m_GL.glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

EngineString CallLayerGLES::GetExtensionString() const
{
    EngineString result;
    if (m_Level == 1)
    {
        const char* list = m_GL.glGetString != nullptr
                               ? reinterpret_cast<const char*>(m_GL.glGetString(GL_EXTENSIONS))
                               : nullptr;
        if (list != nullptr)
            result = list;
        return result;
    }
    if (m_GL.glGetIntegerv == nullptr || m_GL.glGetStringi == nullptr)
        return result;
    GLint count = 0;
    m_GL.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(m_GL.glGetStringi(GL_EXTENSIONS, GLuint(i)));
        // The blank goes before each name, so a non-empty result starts with one; a null entry
        // leaves only its blank.
        result += ' ';
        if (entry != nullptr)
            result += entry;
    }
    return result;
}

const char* CallLayerGLES::GetDriverString(int which) const
{
    if (which < 0 || which > 2 || m_GL.glGetString == nullptr)
        return "";
    // GL_VENDOR, GL_RENDERER and GL_VERSION are consecutive values, so which = 2 asks for
    // GL_VERSION.
    const char* text = reinterpret_cast<const char*>(m_GL.glGetString(GLenum(GL_VENDOR + which)));
    return text != nullptr ? text : "";
}

// glFlush hands the commands on and returns, while glFinish waits until GL has completed them; any
// kind other than 0 waits.
void CallLayerGLES::Submit(int kind)
{
    if (kind == 0)
        m_GL.glFlush();
    else
        m_GL.glFinish();
}
