#include "managed/engine/core/StackTraceUtility.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/AppDomain.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/NativeStack.h"

namespace TavroEngine
{

System::String* StackTraceUtility::s_ProjectFolder;

namespace
{
using System::String;

Binding<void()> s_NativeUnhandledExceptionHandler(
    "TavroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()");

pravik::FieldInfo kStackTraceUtilityFields[] = {
    PRAVIK_STATIC_FIELD(StackTraceUtility, s_ProjectFolder, pravik::kFieldPrivate),
};
pravik::MethodInfo kStackTraceUtilityMethods[] = {
    PRAVIK_METHOD(StackTraceUtility, SetProjectFolder, pravik::kMethodAssembly | pravik::kMethodStatic),
    PRAVIK_METHOD(StackTraceUtility, ExtractStackTrace, kStaticMethod),
    PRAVIK_METHOD(StackTraceUtility, FormatStackTrace, kStaticMethod),
    PRAVIK_METHOD(StackTraceUtility, IsSystemFrameType, kPrivateStatic),
    PRAVIK_METHOD(StackTraceUtility, ExtractStringFromExceptionInternal,
                  pravik::kMethodAssembly | pravik::kMethodStatic),
    PRAVIK_METHOD(StackTraceUtility, PostprocessStacktrace, pravik::kMethodAssembly | pravik::kMethodStatic),
};
pravik::MethodInfo kHandlerMethods[] = {
    PRAVIK_METHOD(UnhandledExceptionHandler, RegisterUECatcher, kPrivateStatic),
    PRAVIK_METHOD(UnhandledExceptionHandler, ReportUnhandledException, kPrivateStatic),
    PRAVIK_METHOD(UnhandledExceptionHandler, LogExceptionText, kPrivateStatic),
    PRAVIK_METHOD(UnhandledExceptionHandler, NativeUnhandledExceptionHandler, kPrivateStatic),
};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool IsLoggingFrame(System::Type* type, System::Reflection::MethodBase* method)
{
    pravik::ClassInfo* k = type->Class();
    return k == pravik::ClassOf<Debug>() || k == pravik::ClassOf<ScriptLogger>() ||
           k == pravik::ClassOf<DebugLogHandler>() ||
           (std::string_view(k->decl.name) == "PravikBehaviour" &&
            std::string_view(k->decl.nameSpace) == "TavroEngine" &&
            std::string_view(method->Method()->name) == "print");
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Trimmed(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}
} // namespace

PRAVIK_DEFINE_CLASS(StackTraceUtility,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "StackTraceUtility",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .fields = kStackTraceUtilityFields,
                     .methods = kStackTraceUtilityMethods,
                     .staticConstructor = &StackTraceUtility::StaticConstructor});
PRAVIK_DEFINE_CLASS(UnhandledExceptionHandler,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "UnhandledExceptionHandler",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kHandlerMethods});

void StackTraceUtility::StaticConstructor()
{
    s_ProjectFolder = String::New("");
}

void StackTraceUtility::SetProjectFolder(String* folder)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<StackTraceUtility>());
    s_ProjectFolder = folder;
}

String* StackTraceUtility::ExtractStackTrace()
{
    return FormatStackTrace(pravik::New<System::Diagnostics::StackTrace>(1, true));
}

String* StackTraceUtility::FormatStackTrace(System::Diagnostics::StackTrace* stackTrace)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<StackTraceUtility>());
    std::string text;
    text.reserve(255);
    const std::string folder = String::ToUtf8(s_ProjectFolder);
    for (int32_t i = 0; i < stackTrace->get_FrameCount(); ++i)
    {
        System::Diagnostics::StackFrame* frame = stackTrace->GetFrame(i);
        System::Reflection::MethodBase* method = frame->GetMethod();
        if (!method)
            continue;
        System::Type* type = method->get_DeclaringType();
        if (!type)
            continue;
        std::string ns = String::ToUtf8(type->get_Namespace());
        if (!ns.empty())
            text += ns + kNamespaceSeparator;
        text += String::ToUtf8(type->get_Name()) + kMemberSeparator + String::ToUtf8(method->get_Name()) +
                kParameterOpener;
        pravik::Array<System::Reflection::ParameterInfo*>* parameters = method->GetParameters();
        for (uint32_t p = 0; p < parameters->Length(); ++p)
        {
            if (p > 0)
                text += kParameterSeparator;
            text += String::ToUtf8(parameters->Data()[p]->get_ParameterType()->get_Name());
        }
        text += kParameterCloser;
        if (String* file = frame->GetFileName(); file && !IsLoggingFrame(type, method))
        {
            std::string path = file->ToUtf8();
            if (!folder.empty() && StartsWith(path, folder))
                path.erase(0, folder.size());
            text += std::string(kLocationOpener) + path + kMemberSeparator +
                    std::to_string(frame->GetFileLineNumber()) + kParameterCloser;
        }
        text += kLineEnd;
    }
    return String::New(text);
}

bool StackTraceUtility::IsSystemFrameType(pravik::Object* name)
{
    std::string text = pravik::NotNull(pravik::Cast<String>(name))->ToUtf8();
    for (const char* prefix : kSystemPrefixes)
    {
        if (StartsWith(text, prefix))
            return true;
    }
    return false;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(pravik::Object* exceptionObject, String*& message,
                                                           String*& stackTrace)
{
    if (!exceptionObject)
        pravik::ThrowArgument("The exception to describe is null.");
    auto* exception = pravik::As<System::Exception>(exceptionObject);
    if (!exception)
        pravik::ThrowArgument("The object to describe is not an exception.");
    String* ownTrace = exception->get_StackTrace();
    std::string builder;
    builder.reserve(ownTrace ? 2 * static_cast<size_t>(ownTrace->get_Length()) : 512);
    std::string messageText;
    std::string trace;
    for (System::Exception* current = exception; current; current = current->get_InnerException())
    {
        std::string own = String::ToUtf8(current->get_StackTrace());
        trace = trace.empty() ? own : own + kLineEnd + trace;
        std::string name = String::ToUtf8(pravik::GetType(current)->get_Name());
        String* currentMessage = current->get_Message();
        if (currentMessage && !Trimmed(currentMessage->ToUtf8()).empty())
            name += kMessageSeparator + currentMessage->ToUtf8();
        messageText = name;
        if (current->get_InnerException())
            trace = kWrapperPrefix + name + kLineEnd + trace;
    }
    builder += trace + kLineEnd;
    builder += String::ToUtf8(FormatStackTrace(pravik::New<System::Diagnostics::StackTrace>(1, true)));
    message = String::New(messageText);
    stackTrace = String::New(builder);
}

String* StackTraceUtility::PostprocessStacktrace(String* oldString, bool stripInternals)
{
    if (!oldString)
        return String::New("");
    pravik::EnsureClassConstructed(pravik::ClassOf<StackTraceUtility>());
    const std::string source = oldString->ToUtf8();
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        size_t end = source.find('\n', start);
        lines.push_back(
            Trimmed(std::string_view(source).substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string folder = String::ToUtf8(s_ProjectFolder);
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || StartsWith(line, kSkipPrefix))
            continue;
        if (stripInternals && StartsWith(line, kStopPrefix))
            break;
        if (stripInternals && i + 1 < lines.size() && IsSystemFrameType(String::New(line)))
        {
            // A run of system frames keeps only its last, without its location.
            if (IsSystemFrameType(String::New(lines[i + 1])))
                continue;
            size_t location = line.find(kLocationOpener);
            if (location != std::string::npos)
                line.resize(location);
        }
        bool dropped = false;
        for (const char* text : kDroppedTexts)
            dropped = dropped || line.find(text) != std::string::npos;
        if (dropped)
            continue;
        if (stripInternals && StartsWith(line, kReflectionPrefix) && line.ends_with(kClosingBracket))
            continue;
        if (StartsWith(line, pravik::kFramePrefix))
            line.erase(0, std::string_view(pravik::kFramePrefix).size());
        if (size_t open = line.find(pravik::kOffsetOpener); open != std::string::npos)
        {
            size_t close = line.find(pravik::kOffsetCloser, open);
            if (close != std::string::npos && close > open)
                line.erase(open, close - open + 1);
        }
        ReplaceAll(line, pravik::kInlinedMark, "");
        // An empty project folder has nothing to remove (and replacing the
        // empty text would fail).
        if (!folder.empty())
            ReplaceAll(line, folder, "");
        for (char& c : line)
        {
            if (c == '\\')
                c = '/';
        }
        if (size_t marker = line.rfind(pravik::kFileMarker); marker != std::string::npos)
        {
            line.replace(marker, std::string_view(pravik::kFileMarker).size(), kLocationOpener);
            line += kParameterCloser;
        }
        out += line + kLineEnd;
    }
    return String::New(out);
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    System::AppDomain::get_CurrentDomain()->add_UnhandledException(
        pravik::NewDelegate<System::UnhandledExceptionEventHandler, &ReportUnhandledException>());
}

void UnhandledExceptionHandler::ReportUnhandledException(pravik::Object*,
                                                         System::UnhandledExceptionEventArgs* args)
{
    if (auto* exception = pravik::As<System::Exception>(pravik::NotNull(args)->get_ExceptionObject()))
        LogExceptionText(String::New(kUnhandledTitle), exception);
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::LogExceptionText(String* title, System::Exception* exception)
{
    Debug::LogError(String::Concat(title, exception->ToString()));
    for (System::Exception* inner = exception->get_InnerException(); inner;
         inner = inner->get_InnerException())
        Debug::LogError(String::Concat(String::New(kInnerTitle), inner->ToString()));
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    s_NativeUnhandledExceptionHandler();
}

} // namespace TavroEngine
