/*
 * Turns return addresses into StackFrame objects or into trace text. The addresses come from the
 * calling thread at once, or from an array that CaptureStackAddresses filled earlier and an
 * exception carries. Capturing stores bare addresses; ResolveManagedFrames does the work of
 * finding methods, files and lines when a trace is built or formatted. MakeFrames serves both
 * StackTrace constructors, while FormatStackAddresses goes straight to text.
 */
#include "platform/pravik/StackTrace.h"

#include <cstring>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/NativeStack.h"
#include "platform/pravik/Primitives.h"

namespace System::Diagnostics
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
constexpr uint16_t kCtor = kMethodPublic | kMethodSpecialName | pravik::kMethodRTSpecialName;
// Counts native addresses, not managed frames, so a deep stack can fill it with fewer managed
// frames than this.
constexpr int kMaxAddresses = 128;

pravik::FieldInfo kFrameFields[] = {
    PRAVIK_FIELD(StackFrame, m_Method, pravik::kFieldPrivate),
    PRAVIK_FIELD(StackFrame, m_FileName, pravik::kFieldPrivate),
    PRAVIK_FIELD(StackFrame, m_Line, pravik::kFieldPrivate),
};
pravik::MethodInfo kFrameMethods[] = {
    PRAVIK_METHOD(StackFrame, GetMethod, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(StackFrame, GetFileName, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(StackFrame, GetFileLineNumber, kMethodPublic | pravik::kMethodVirtual),
};
pravik::FieldInfo kTraceFields[] = {
    PRAVIK_FIELD(StackTrace, m_Frames, pravik::kFieldPrivate),
};
// The casts pick one Ctor overload for each ".ctor" entry.
pravik::MethodInfo kTraceMethods[] = {
    PRAVIK_CTOR(StackTrace, kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (StackTrace::*)(bool)>(&StackTrace::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (StackTrace::*)(int32_t, bool)>(&StackTrace::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (StackTrace::*)(Exception*, bool)>(&StackTrace::Ctor), kCtor),
    PRAVIK_METHOD(StackTrace, get_FrameCount, kMethodPublic | pravik::kMethodVirtual | kMethodSpecialName),
    PRAVIK_METHOD(StackTrace, GetFrame, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(StackTrace, ToString, kMethodPublic | pravik::kMethodVirtual),
};

// Drops the StackTrace constructors from the trace, so that it begins at their caller. MakeFrames
// applies it to exception traces as well.
bool IsOwnFrame(const pravik::ManagedFrame& frame)
{
    return frame.method->klass == pravik::ClassOf<StackTrace>();
}

pravik::Array<StackFrame*>* MakeFrames(void* const* addresses, int count, int32_t skipFrames,
                                       bool needFileInfo)
{
    std::vector<pravik::ManagedFrame> frames;
    pravik::ResolveManagedFrames(addresses, count, needFileInfo, frames);
    // These point into `frames`, which must not grow or be reordered while they are in use.
    std::vector<const pravik::ManagedFrame*> kept;
    for (const pravik::ManagedFrame& frame : frames)
    {
        if (IsOwnFrame(frame))
            continue;
        // Own frames were passed over before this and do not use up the count: for
        // StackTrace::Ctor, A, B, C and skipFrames 1 the result is B, C. A negative count skips
        // nothing, and one larger than the stack gives an empty array.
        if (skipFrames > 0)
        {
            --skipFrames;
            continue;
        }
        kept.push_back(&frame);
    }
    auto* result = pravik::Array<StackFrame*>::New(static_cast<uint32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        auto* frame = pravik::New<StackFrame>();
        frame->m_Method = Reflection::MethodBase::For(kept[i]->method);
        // An empty path becomes null, which is how GetFileName reports an unknown file.
        frame->m_FileName = kept[i]->file.empty() ? nullptr : String::New(kept[i]->file);
        frame->m_Line = kept[i]->line;
        result->Data()[i] = frame;
    }
    return result;
}
} // namespace

PRAVIK_DEFINE_CLASS(StackFrame, {.nameSpace = "System.Diagnostics",
                                 .name = "StackFrame",
                                 .fields = kFrameFields,
                                 .methods = kFrameMethods});
PRAVIK_DEFINE_CLASS(StackTrace, {.nameSpace = "System.Diagnostics",
                                 .name = "StackTrace",
                                 .fields = kTraceFields,
                                 .methods = kTraceMethods});

void StackTrace::Ctor(int32_t skipFrames, bool needFileInfo)
{
    pravik::Object::Ctor();
    void* addresses[kMaxAddresses];
    int count = pravik::CaptureNativeStack(addresses, kMaxAddresses);
    m_Frames = MakeFrames(addresses, count, skipFrames, needFileInfo);
}

void StackTrace::Ctor(Exception* exception, bool needFileInfo)
{
    pravik::Object::Ctor();
    pravik::NotNull(exception);
    // The cast is unchecked: the field must hold an Array<IntPtr>, the kind CaptureStackAddresses
    // makes.
    auto* addresses = static_cast<pravik::Array<pravik::IntPtr>*>(exception->m_ThrowAddresses);
    if (!addresses)
    {
        // Without captured addresses the trace is an empty array, so it has zero frames and an
        // empty text.
        m_Frames = pravik::Array<StackFrame*>::New(0);
        return;
    }
    // The elements are reread as void*, which relies on IntPtr being exactly one pointer wide. No
    // frames are skipped, as the capture was not made by this constructor.
    m_Frames = MakeFrames(reinterpret_cast<void* const*>(addresses->Data()), addresses->get_Length(), 0,
                          needFileInfo);
}

StackFrame* StackTrace::GetFrame(int32_t index)
{
    // A null m_Frames counts as zero frames, so this test also keeps the line below from reading
    // through null.
    if (index < 0 || index >= get_FrameCount())
        return nullptr;
    return m_Frames->Data()[index];
}

String* StackTrace::ToString()
{
    std::string text;
    for (int32_t i = 0; i < get_FrameCount(); ++i)
    {
        StackFrame* frame = m_Frames->Data()[i];
        // The native record is rebuilt from the managed frame, so file names can appear only if
        // the constructor was asked for file info.
        pravik::ManagedFrame native{frame->m_Method->Method(),
                                    frame->m_FileName ? frame->m_FileName->ToUtf8() : std::string(),
                                    frame->m_Line, 0, false};
        // The break goes between frames, not after the last: three frames give two breaks.
        if (i > 0)
            text += '\n';
        text += pravik::FormatNativeFrame(native);
    }
    return String::New(text);
}

} // namespace System::Diagnostics

namespace pravik
{

namespace
{
constexpr int kMaxAddressesForThrow = 64;
}

System::Array* CaptureStackAddresses()
{
    void* addresses[kMaxAddressesForThrow];
    int count = CaptureNativeStack(addresses, kMaxAddressesForThrow);
    // Sized to the addresses actually captured, at most kMaxAddressesForThrow, so readers can take
    // the array's length as the count.
    auto* array = Array<IntPtr>::New(static_cast<uint32_t>(count));
    std::memcpy(array->Data(), addresses, sizeof(void*) * static_cast<size_t>(count));
    return array;
}

System::String* FormatStackAddresses(System::Array* addresses)
{
    if (!addresses)
        return System::String::New("");
    auto* typed = static_cast<Array<IntPtr>*>(addresses);
    std::vector<ManagedFrame> frames;
    // File info is requested here in every case, and unlike MakeFrames nothing is filtered out.
    ResolveManagedFrames(reinterpret_cast<void* const*>(typed->Data()), typed->get_Length(), true, frames);
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0)
            text += '\n';
        text += FormatNativeFrame(frames[i]);
    }
    return System::String::New(text);
}

} // namespace pravik
