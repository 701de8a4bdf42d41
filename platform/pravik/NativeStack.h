#pragma once
// Managed call stacks read off the native stack. Managed methods are C++
// functions here, so a managed frame is a native frame (or a function the
// compiler inlined into one) whose name is that of a registered method.
// The return addresses are taken cheaply (at every throw, say); turning them
// into frames reads the program's debugging information through libdw,
// once per address: names, files and lines, the inlined calls included.
// Frames of anything but a registered method are dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pravik/Metadata.h"

namespace pravik
{

struct ManagedFrame
{
    const MethodInfo* method; // never null
    std::string file;         // empty when unknown or not asked for
    int32_t line;             // 0 when unknown
    uint32_t offset;          // bytes from the function's entry; 0 for an inlined call
    bool inlined;             // the compiler inlined it into the next frame
};

// The return addresses of the calling thread's stack, innermost first
// (this function's own frame not included). Returns how many were stored.
int CaptureNativeStack(void** addresses, int capacity);
// The managed frames of captured addresses, innermost first.
void ResolveManagedFrames(void* const* addresses, int count, bool withFileInfo,
                          std::vector<ManagedFrame>& out);
// The name the program's symbol tables give the code at an address (mangled,
// as the linker wrote it), as libdwfl's dwfl_module_addrname answers it;
// null where no symbol covers it or no debugging information opens.
const char* NativeSymbolName(const void* address);
// The registered method whose C++ function has this demangled name
// ("TavroEngine::Debug::Log(pravik::Object*)"), or null.
const MethodInfo* FindMethodForNativeName(const char* demangledName);

// The runtime's own text of one frame (a line of Exception.StackTrace):
//   "  at Namespace.Class:Method (Param, Types) [+0x1c] --> path/file.cpp:42"
// with " <inlined>" after the parameters of an inlined call and no " --> "
// part without a file. kFramePrefix, kOffsetOpener, kFileMarker and
// kInlinedMark are what the engine's trace post-processing looks for.
inline constexpr const char* kFramePrefix = "at ";
inline constexpr const char* kOffsetOpener = " [+0x";
inline constexpr const char* kOffsetCloser = "]";
inline constexpr const char* kFileMarker = " --> ";
inline constexpr const char* kInlinedMark = " <inlined>";
std::string FormatNativeFrame(const ManagedFrame& frame);

} // namespace pravik
