#pragma once
// System.Diagnostics.StackTrace and StackFrame: the managed frames of the
// calling thread (NativeStack.h), with method, declaring type, parameters
// and, when asked for, file and line.
#include "platform/pravik/Reflection.h"

namespace System
{
class Exception;

namespace Diagnostics
{

class StackFrame final : public pravik::Object
{
    PRAVIK_OBJECT(StackFrame, pravik::Object)
public:
    Reflection::MethodBase* GetMethod() { return m_Method; }
    String* GetFileName() { return m_FileName; } // null when unknown or not asked for
    int32_t GetFileLineNumber() { return m_Line; }

    Reflection::MethodBase* m_Method;
    String* m_FileName;
    int32_t m_Line;
};

class StackTrace final : public pravik::Object
{
    PRAVIK_OBJECT(StackTrace, pravik::Object)
public:
    // The caller's stack; `skipFrames` of its innermost managed frames left out.
    void Ctor() { Ctor(0, false); }
    void Ctor(bool needFileInfo) { Ctor(0, needFileInfo); }
    void Ctor(int32_t skipFrames, bool needFileInfo);
    // The frames an exception was thrown through, from where it was thrown.
    void Ctor(Exception* exception, bool needFileInfo);

    int32_t get_FrameCount() { return m_Frames ? m_Frames->get_Length() : 0; }
    // Null outside 0..FrameCount-1.
    StackFrame* GetFrame(int32_t index);
    // The runtime's own text, one frame a line (NativeStack.h).
    String* ToString() override;

    pravik::Array<StackFrame*>* m_Frames;
};

} // namespace Diagnostics
} // namespace System

namespace pravik
{

// The return addresses of the calling thread, kept in a managed array that
// StackTrace(Exception) and Exception.StackTrace read later.
System::Array* CaptureStackAddresses();
// The runtime's trace text of captured addresses (empty for none).
System::String* FormatStackAddresses(System::Array* addresses);

} // namespace pravik
