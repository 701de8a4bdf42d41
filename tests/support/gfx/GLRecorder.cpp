/*
 * Stands in for the GL driver by giving the device a table of generated functions, one for each
 * entry point slot and name variant. Lookup turns a name into one of these functions; when called,
 * the function packs its arguments into a Call and passes it to Dispatch on the innermost living
 * recorder. Dispatch names the call, lets the slot's handler answer and then stores the call. The
 * default handlers read the scripted driver at the time of the call, so a test can change an
 * answer midway. Recorders nest through one global pointer and must be destroyed innermost first.
 */
#include "tests/support/gfx/GLRecorder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "runtime/gfxdevice/gles/EntryPointsGLES.h"

namespace
{
// How many names one slot can serve: its own and up to five aliases. TAVRO_FAKE_ROW must list as
// many entries, since missing ones would be null pointers.
constexpr int kVariants = 6;
GLRecorder* g_Current = nullptr;

// Stores an argument in both lists so that one index works for either view. A float of 0.5 becomes
// 0 in ints and 0.5 in floats; an unsigned 0xFFFFFFFF stays 4294967295 rather than -1. Integers
// beyond 2^53 may lose low digits in floats, so compare large values and addresses through ints.
template <class T> void Push(GLRecorder::Call& call, T value)
{
    if constexpr (std::is_pointer_v<T>)
    {
        call.ints.push_back(int64_t(reinterpret_cast<intptr_t>(value)));
        call.floats.push_back(double(reinterpret_cast<intptr_t>(value)));
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        call.ints.push_back(int64_t(value));
        call.floats.push_back(double(value));
    }
    else
    {
        call.ints.push_back(int64_t(value));
        call.floats.push_back(double(value));
    }
}

template <class R> R FromValue(int64_t value)
{
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(intptr_t(value));
    else
        return R(value);
}

template <int Slot, int Variant, class Fn> struct FakeEntry;

// A plain function pointer carries no data, so the slot and variant are template arguments and
// each pair gets a function of its own. The match on R (*)(A...) gives the fake the exact
// signature that the device calls through.
template <int Slot, int Variant, class R, class... A> struct FakeEntry<Slot, Variant, R (*)(A...)>
{
    static R Call(A... arguments)
    {
        // The recorder is looked up on each call, not when the address was handed out. A device
        // that keeps its pointers therefore reaches whichever recorder is innermost now, and gets
        // 0 once none is left.
        GLRecorder* recorder = GLRecorder::Current();
        GLRecorder::Call call;
        call.ints.reserve(sizeof...(A));
        call.floats.reserve(sizeof...(A));
        (Push(call, arguments), ...);
        int64_t result = recorder != nullptr ? recorder->Dispatch(Slot, Variant, call) : 0;
        if constexpr (!std::is_void_v<R>)
            return FromValue<R>(result);
    }
};

// The type comes from the entry point's own member, so a changed signature there changes the fake
// with it.
#define TAVRO_FAKE(name, variant)                                                                            \
    reinterpret_cast<void*>(&FakeEntry<kSlot_##name, variant, decltype(EntryPointsGLES::name)>::Call)
#define TAVRO_FAKE_ROW(name, result, parameters)                                                             \
    {TAVRO_FAKE(name, 0), TAVRO_FAKE(name, 1), TAVRO_FAKE(name, 2),                                          \
     TAVRO_FAKE(name, 3), TAVRO_FAKE(name, 4), TAVRO_FAKE(name, 5)},
// Indexed by slot and then variant, so the entry point list must run in the order of the slot
// numbers.
void* const kFakes[kEntryPointSlotCountGLES][kVariants] = {TAVRO_GLES_ALL_ENTRY_POINTS(TAVRO_FAKE_ROW)};
#undef TAVRO_FAKE_ROW
#undef TAVRO_FAKE

} // namespace

// The base for the other two drivers: a change here reaches them too, unless they override it. It
// lists no extensions.
GLRecorder::Driver GLRecorder::ES3Driver()
{
    Driver driver;
    driver.integers = {
        {GL_MAJOR_VERSION, 3},
        {GL_MINOR_VERSION, 2},
        {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32},
        {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
        {GL_MAX_TEXTURE_SIZE, 4096},
        {GL_MAX_CUBE_MAP_TEXTURE_SIZE, 4096},
        {GL_MAX_RENDERBUFFER_SIZE, 4096},
        {GL_MAX_SAMPLES, 4},
        {GL_MAX_COLOR_ATTACHMENTS, 8},
        {GL_MAX_VERTEX_ATTRIBS, 16},
        {GL_MAX_UNIFORM_BUFFER_BINDINGS, 72},
        {GL_MAX_UNIFORM_BLOCK_SIZE, 16384},
        {GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, 8},
        {GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, 1},
        {GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, 4},
        {GL_MAX_VERTEX_UNIFORM_COMPONENTS, 1024},
        {GL_MAX_VERTEX_UNIFORM_VECTORS, 256},
        {GL_RED_BITS, 8},
        {GL_GREEN_BITS, 8},
        {GL_BLUE_BITS, 8},
        {GL_ALPHA_BITS, 8},
        {GL_DEPTH_BITS, 24},
        {GL_STENCIL_BITS, 8},
    };
    // Names that exist only as extensions on a core ES 3.2 driver.
    driver.missing = {"glDrawBuffer",
                      "glPolygonMode",
                      "glClearDepth",
                      "glQueryCounter",
                      "glGetQueryObjectui64v",
                      "glClearBufferData",
                      "glClearBufferSubData",
                      "glTexPageCommitment",
                      "glBufferStorage",
                      "glFramebufferTexture2DMultisampleEXT",
                      "glResolveMultisampleFramebufferAPPLE",
                      "glPushGroupMarkerEXT",
                      "glPopGroupMarkerEXT",
                      "glLabelObjectEXT",
                      "glGetObjectLabelEXT"};
    return driver;
}

GLRecorder::Driver GLRecorder::ES2Driver()
{
    Driver driver = ES3Driver();
    driver.version = "OpenGL ES 2.0 Recorder";
    driver.integers.erase(GL_MAJOR_VERSION);
    driver.integers.erase(GL_MINOR_VERSION);
    driver.selectedApi = 2;
    return driver;
}

// For 4 and 5 the version reads "4.5 (Core Profile) Recorder". Names not erased here, such as
// glQueryCounter, stay missing whatever the version, and selectedApi stays 3.
GLRecorder::Driver GLRecorder::DesktopDriver(int major, int minor)
{
    Driver driver = ES3Driver();
    driver.version = std::to_string(major) + "." + std::to_string(minor) + " (Core Profile) Recorder";
    driver.integers[GL_MAJOR_VERSION] = major;
    driver.integers[GL_MINOR_VERSION] = minor;
    driver.missing.erase("glDrawBuffer");
    driver.missing.erase("glPolygonMode");
    driver.missing.erase("glClearDepth");
    driver.missing.erase("glClearBufferData");
    driver.missing.erase("glClearBufferSubData");
    return driver;
}

// The shell and the outer recorder are saved in the initialisers, before the body replaces both.
// The context is just a marker that is not null; the recorder never reads through it.
GLRecorder::GLRecorder(const Driver& driver)
    : m_Driver(driver), m_Handlers(kEntryPointSlotCountGLES), m_Names(kEntryPointSlotCountGLES),
      m_Context(reinterpret_cast<void*>(uintptr_t(0xC0DE))), m_PreviousShell(&GetGLESShell()),
      m_Outer(g_Current)
{
    g_Current = this;
    // Variant 0 is the slot's own name from the start; Lookup appends aliases after it and NameOf
    // falls back to it.
    for (int slot = 0; slot < kEntryPointSlotCountGLES; ++slot)
        m_Names[slot].push_back(GetEntryPointSlotName(slot));
    InstallDefaultHandlers();

    // The device's shell records what the device asks of it, for the innermost recorder.
    class RecordingShell final : public IGLESShell
    {
    public:
        void* GetGLProcAddress(const char* name) override { return Current()->Lookup(name); }
        bool InitGLESContext(int api) override
        {
            Current()->m_ShellCalls.push_back("TavroInitGLESContext(" + std::to_string(api) + ")");
            return true;
        }
        bool MakeMainContextCurrent() override
        {
            Current()->m_ShellCalls.push_back("TavroMakeMainContextCurrent");
            return true;
        }
        void ClearCurrentContext() override { Current()->m_ShellCalls.push_back("TavroClearCurrentContext"); }
        void* GetCurrentContext() override { return Current()->m_Context; }
        bool QueryFrame(bool* recreate) override
        {
            Current()->m_ShellCalls.push_back("TavroGLESFrameQuery");
            *recreate = false;
            return true;
        }
        void ReportFrameStats(const GfxDeviceStats&) override
        {
            Current()->m_ShellCalls.push_back("TavroReportFrameStats");
        }
        int SelectedRenderingAPI() override { return Current()->m_Driver.selectedApi; }
    };
    // One shell serves all recorders and holds no state: its methods go through Current(), so they
    // need a living recorder. A nested recorder saves this same shell as its previous one, and
    // only the outermost brings back the shell from before.
    static RecordingShell shell;
    SetGLESShell(&shell);
}

// Each recorder restores what it found when made, so ending an outer one first would leave the
// inner one's destructor to bring back a pointer to a dead recorder.
GLRecorder::~GLRecorder()
{
    SetGLESShell(m_PreviousShell);
    g_Current = m_Outer;
}

GLRecorder* GLRecorder::Current()
{
    return g_Current;
}

void* GLRecorder::Lookup(const char* name)
{
    int slot = FindEntryPointSlotForName(name);
    // The missing set is checked against the requested name, not the slot. A driver can thus lack
    // a core name and still export its suffixed alias.
    if (slot < 0 || m_Driver.missing.count(name) != 0)
        return nullptr;
    // A slot's own name needs no permission, while an alias must be listed in exported.
    bool ownName = std::strcmp(GetEntryPointSlotName(slot), name) == 0;
    if (!ownName && m_Driver.exported.count(name) == 0)
        return nullptr;
    // Variants are given out in order of first lookup: the first alias of a slot gets 1, the next
    // 2. Asking for a name again finds its entry and returns the same address.
    std::vector<std::string>& names = m_Names[slot];
    for (size_t variant = 0; variant < names.size(); ++variant)
    {
        if (names[variant] == name)
            return kFakes[slot][variant];
    }
    // All variants are taken, so a further alias looks up as null, just like a name the driver
    // lacks.
    if (names.size() >= size_t(kVariants))
        return nullptr;
    names.push_back(name);
    return kFakes[slot][names.size() - 1];
}

// Returns copies, which stay valid after Clear. The match is on the name the device looked up, so
// calls through an alias are not found under the core name.
std::vector<GLRecorder::Call> GLRecorder::Calls(const std::string& name) const
{
    std::vector<Call> result;
    for (const Call& call : m_Calls)
    {
        if (call.name == name)
            result.push_back(call);
    }
    return result;
}

size_t GLRecorder::Count(const std::string& name) const
{
    size_t count = 0;
    for (const Call& call : m_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Forgets what was recorded but keeps handlers, alias variants, mappings and name counters: if
// textures 1 and 2 exist, the next one after a Clear is still 3.
void GLRecorder::Clear()
{
    m_Calls.clear();
    m_TotalCount = 0;
    m_ShellCalls.clear();
}

// A slot holds one handler, shared by its aliases, so setting one replaces the default answer for
// every name of that slot. The handler can tell the names apart by call.name. A name without a
// slot is ignored.
void GLRecorder::SetHandler(const std::string& name, Handler handler)
{
    int slot = FindEntryPointSlotForName(name.c_str());
    if (slot >= 0)
        m_Handlers[slot] = std::move(handler);
}

const std::string& GLRecorder::NameOf(int slot, int variant) const
{
    // An address handed out under another recorder may carry a variant this one has not assigned;
    // the slot's own name is used then.
    return m_Names[slot][size_t(variant) < m_Names[slot].size() ? variant : 0];
}

int64_t GLRecorder::Dispatch(int slot, int variant, Call& call)
{
    ++m_TotalCount;
    call.name = NameOf(slot, variant);
    // The name is set first so that the handler can read it, and the call is stored afterwards, so
    // a handler does not yet find it in Calls(). Without a handler the result is 0 and output
    // arguments stay untouched. Pointers are recorded as addresses only; a test that needs the
    // data behind them must copy it in a handler.
    int64_t result = m_Handlers[slot] ? m_Handlers[slot](call) : 0;
    if (m_Recording)
        m_Calls.push_back(std::move(call));
    return result;
}

const char* GLRecorder::ExtensionString()
{
    // An explicit text wins even when it is empty, and it does not affect glGetStringi, which
    // reads the list.
    if (m_Driver.extensionString.has_value())
        return m_Driver.extensionString->c_str();
    // Joined in a member because the caller keeps only the pointer; the next call rebuilds the
    // text and may invalidate it. "A" and "B" give "A B".
    m_JoinedExtensions.clear();
    for (const std::string& extension : m_Driver.extensions)
    {
        if (!m_JoinedExtensions.empty())
            m_JoinedExtensions += ' ';
        m_JoinedExtensions += extension;
    }
    return m_JoinedExtensions.c_str();
}

namespace
{
// Turns a recorded address back into the caller's pointer. An index past the arguments reads as 0
// and so gives null.
template <class T> T* Out(const GLRecorder::Call& call, size_t i)
{
    return reinterpret_cast<T*>(intptr_t(call.Int(i)));
}

int64_t Address(const void* pointer)
{
    return int64_t(reinterpret_cast<intptr_t>(pointer));
}
} // namespace

// The handlers capture this, so they are bound to the recorder's address, which holds because it
// cannot be copied. A test's own SetHandler comes later and replaces them.
void GLRecorder::InstallDefaultHandlers()
{
    // Counters start at 0 and are raised before use, so name 0 is never given out. Each kind
    // counts alone: glGenTextures for 3 names gives 1, 2, 3, the next call starts at 4, and the
    // first buffer is 1 again. No default handler serves the delete calls, so names are not
    // reused.
    auto generator = [this](const char* kind)
    {
        return [this, kind](const Call& call) -> int64_t
        {
            GLuint* out = Out<GLuint>(call, 1);
            for (int64_t i = 0; i < call.Int(0); ++i)
                out[i] = ++m_NextNames[kind];
            return 0;
        };
    };
    for (const char* name : {"glGenBuffers", "glGenFramebuffers", "glGenRenderbuffers", "glGenTextures",
                             "glGenVertexArrays", "glGenSamplers", "glGenQueries", "glGenTransformFeedbacks"})
        SetHandler(name, generator(name));
    // Shaders and programs return their name instead of writing it, and count separately, so the
    // first of each is 1.
    auto creator = [this](const char* kind)
    { return [this, kind](const Call&) -> int64_t { return ++m_NextNames[kind]; }; };
    SetHandler("glCreateShader", creator("shader"));
    SetHandler("glCreateProgram", creator("program"));
    SetHandler("glGetString",
               [this](const Call& call) -> int64_t
               {
                   switch (call.Int(0))
                   {
                   case GL_VENDOR:
                       return Address(m_Driver.vendor.c_str());
                   case GL_RENDERER:
                       return Address(m_Driver.renderer.c_str());
                   case GL_VERSION:
                       return Address(m_Driver.version.c_str());
                   case GL_EXTENSIONS:
                       return Address(ExtensionString());
                   default:
                       return 0;
                   }
               });
    SetHandler("glGetStringi",
               [this](const Call& call) -> int64_t
               {
                   // A negative index becomes a huge size_t and fails the range check, giving
                   // null.
                   size_t index = size_t(call.Int(1));
                   if (call.Int(0) != GL_EXTENSIONS || index >= m_Driver.extensions.size())
                       return 0;
                   return Address(m_Driver.extensions[index].c_str());
               });
    SetHandler("glGetIntegerv",
               [this](const Call& call) -> int64_t
               {
                   GLint* out = Out<GLint>(call, 1);
                   uint32_t pname = uint32_t(call.Int(0));
                   // The count comes from the same list glGetStringi reads, so the two agree. A
                   // name without an answer leaves the output alone, and at most one integer is
                   // written.
                   if (pname == GL_NUM_EXTENSIONS)
                       *out = GLint(m_Driver.extensions.size());
                   else if (auto found = m_Driver.integers.find(pname); found != m_Driver.integers.end())
                       *out = found->second;
                   return 0;
               });
    SetHandler("glCheckFramebufferStatus",
               [this](const Call&) -> int64_t { return m_Driver.framebufferStatus; });
    SetHandler("glGetShaderiv",
               [this](const Call& call) -> int64_t
               {
                   GLint* out = Out<GLint>(call, 2);
                   switch (call.Int(1))
                   {
                   case GL_COMPILE_STATUS:
                       *out = m_Driver.compileStatus;
                       break;
                   case GL_INFO_LOG_LENGTH:
                       *out = m_Driver.infoLogLength;
                       break;
                   case GL_SHADER_SOURCE_LENGTH:
                       *out = 13;
                       break;
                   case GL_SHADER_TYPE:
                       *out = GL_FRAGMENT_SHADER;
                       break;
                   default:
                       break;
                   }
                   return 0;
               });
    SetHandler("glGetShaderSource",
               [](const Call& call) -> int64_t
               {
                   const char source[] = "void main(){}";
                   GLsizei size = GLsizei(call.Int(1));
                   char* out = Out<char>(call, 3);
                   // Needs a size of at least 1, since one character is kept for the terminator. A
                   // size of 8 copies 7 characters, "void ma", and reports 7, leaving out the
                   // terminator.
                   GLsizei written = std::min<GLsizei>(size - 1, GLsizei(sizeof(source) - 1));
                   std::memcpy(out, source, size_t(written));
                   out[written] = '\0';
                   if (GLsizei* length = Out<GLsizei>(call, 2))
                       *length = written;
                   return 0;
               });
    SetHandler("glGetProgramiv",
               [this](const Call& call) -> int64_t
               {
                   GLint* out = Out<GLint>(call, 2);
                   if (call.Int(1) == GL_LINK_STATUS)
                       *out = m_Driver.linkStatus;
                   else if (call.Int(1) == GL_INFO_LOG_LENGTH)
                       *out = m_Driver.infoLogLength;
                   return 0;
               });
    SetHandler("glGetProgramInfoLog",
               [](const Call& call) -> int64_t
               {
                   char* out = Out<char>(call, 3);
                   const char log[] = "driver log";
                   GLsizei size = GLsizei(call.Int(1));
                   // Cut in the same way: a size of 5 yields "driv". The text does not depend on
                   // infoLogLength, which is 0 unless a test sets it.
                   GLsizei written = std::min<GLsizei>(size - 1, GLsizei(sizeof(log) - 1));
                   std::memcpy(out, log, size_t(written));
                   out[written] = '\0';
                   if (GLsizei* length = Out<GLsizei>(call, 2))
                       *length = written;
                   return 0;
               });
    SetHandler("glGetTexParameteriv",
               [this](const Call& call) -> int64_t
               {
                   GLint* out = Out<GLint>(call, 2);
                   if (call.Int(1) == GL_TEXTURE_IMMUTABLE_FORMAT)
                       *out = m_Driver.immutableFormat;
                   else if (call.Int(1) == 0x91AA) // GL_NUM_SPARSE_LEVELS_ARB
                       *out = m_Driver.sparseLevels;
                   return 0;
               });
    SetHandler("glGetInternalformativ",
               [this](const Call& call) -> int64_t
               {
                   // The output is the fifth argument, after the buffer size, which is ignored:
                   // one value is written at most.
                   GLint* out = Out<GLint>(call, 4);
                   if (call.Int(2) == 0x9195)
                       *out = m_Driver.pageSizeX;
                   else if (call.Int(2) == 0x9196)
                       *out = m_Driver.pageSizeY;
                   return 0;
               });
    SetHandler("glGetShaderPrecisionFormat",
               [this](const Call& call) -> int64_t
               {
                   // The same range and precision answer every shader type and precision type.
                   GLint* range = Out<GLint>(call, 2);
                   range[0] = m_Driver.precisionRange[0];
                   range[1] = m_Driver.precisionRange[1];
                   *Out<GLint>(call, 3) = m_Driver.precision;
                   return 0;
               });
    // Gives 16, 32, 48 and so on, which the fake returns as a pointer: distinct and not null, but
    // not to be read through.
    SetHandler("glFenceSync", [this](const Call&) -> int64_t { return int64_t(++m_NextNames["sync"]) * 16; });
    SetHandler("glClientWaitSync", [this](const Call&) -> int64_t { return m_Driver.clientWaitResult; });
    SetHandler("glMapBufferRange",
               [this](const Call& call) -> int64_t
               {
                   if (m_Driver.mapFails)
                       return 0;
                   // Each mapping gets its own block, held until the recorder ends, so the pointer
                   // stays valid after glUnmapBuffer. The offset is ignored, and the 0xCD fill
                   // makes bytes the device left unwritten stand out from zeros.
                   m_Mappings.emplace_back(size_t(call.Int(2)), uint8_t(0xCD));
                   return Address(m_Mappings.back().data());
               });
    SetHandler("glUnmapBuffer", [](const Call&) -> int64_t { return 1; });
    // Any name but 0 counts as a vertex array, whether or not it was generated.
    SetHandler("glIsVertexArray", [](const Call& call) -> int64_t { return call.Int(0) != 0 ? 1 : 0; });
}
