#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/gfxdevice/gles/GLESShell.h"

// A GL driver for unit tests of the OpenGL ES device: every entry point the
// device looks up is a fake that records the call and answers from a scripted
// driver, and names the driver lacks look up as null. While a recorder lives it
// is the GL of the process: it installs itself as the shell's GL lookup and
// context operations (each recorded as a shell call).
class GLRecorder
{
public:
    struct Call
    {
        std::string name;
        std::vector<int64_t> ints;  // every argument, pointers as addresses, floats truncated
        std::vector<double> floats; // every argument as a double

        int64_t Int(size_t i) const { return i < ints.size() ? ints[i] : 0; }
        double Float(size_t i) const { return i < floats.size() ? floats[i] : 0.0; }
    };
    // Answers a call; the result becomes the fake's return value.
    using Handler = std::function<int64_t(const Call&)>;

    // What the scripted driver reports.
    struct Driver
    {
        std::string vendor = "Tavro";
        std::string renderer = "Recorder";
        std::string version = "OpenGL ES 3.2 Recorder";
        std::vector<std::string> extensions;
        // The ES 2.0 GL_EXTENSIONS text; by default the extensions joined by blanks.
        std::optional<std::string> extensionString;
        std::map<uint32_t, int32_t> integers; // glGetIntegerv answers
        std::set<std::string> missing;        // entry points the driver lacks
        std::set<std::string> exported;       // extension-suffixed names it exports
        uint32_t framebufferStatus = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
        int32_t compileStatus = 1;
        int32_t linkStatus = 1;
        int32_t infoLogLength = 0;
        int32_t immutableFormat = 0;
        int32_t sparseLevels = 0;
        int32_t pageSizeX = 0, pageSizeY = 0;
        uint32_t clientWaitResult = 0x911A; // GL_ALREADY_SIGNALED
        bool mapFails = false;
        int32_t precisionRange[2] = {127, 127};
        int32_t precision = 23;
        int selectedApi = 3;
    };

    // Drivers of a context kind: ES 3.2 (level 2..4), ES 2.0 (level 1) and a
    // desktop core version.
    static Driver ES3Driver();
    static Driver ES2Driver();
    static Driver DesktopDriver(int major, int minor);

    explicit GLRecorder(const Driver& driver = ES3Driver());
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    static GLRecorder* Current();

    Driver& GetDriver() { return m_Driver; }
    // The address the driver gives for a name, or null.
    void* Lookup(const char* name);

    // Recorded GL calls, oldest first; recording can be switched off (calls
    // are then only counted).
    const std::vector<Call>& Calls() const { return m_Calls; }
    std::vector<Call> Calls(const std::string& name) const;
    size_t Count(const std::string& name) const;
    size_t TotalCount() const { return m_TotalCount; }
    void Clear();
    void SetRecording(bool recording) { m_Recording = recording; }
    // Shell operations called so far ("TavroInitGLESContext(3)" ...).
    const std::vector<std::string>& ShellCalls() const { return m_ShellCalls; }
    void* FakeContext() const { return m_Context; }
    void SetFakeContext(void* context) { m_Context = context; }

    void SetHandler(const std::string& name, Handler handler);

    // Used by the fakes.
    int64_t Dispatch(int slot, int variant, Call& call);
    const std::string& NameOf(int slot, int variant) const;

private:
    void InstallDefaultHandlers();
    const char* ExtensionString();

    Driver m_Driver;
    std::vector<Call> m_Calls;
    size_t m_TotalCount = 0;
    bool m_Recording = true;
    std::vector<std::string> m_ShellCalls;
    std::vector<Handler> m_Handlers;
    std::vector<std::vector<std::string>> m_Names; // per slot, per variant
    std::map<std::string, uint32_t> m_NextNames;
    std::deque<std::vector<uint8_t>> m_Mappings;
    std::string m_JoinedExtensions;
    void* m_Context;
    IGLESShell* m_PreviousShell;
    GLRecorder* m_Outer;
};
