/*
 * Turns the current managed stack into the trace text and caller position of a console entry, and
 * maps engine log types to the console's own flags. CaptureStackTrace does most of the work: it
 * passes over the leading frames that Skipped recognises, formats the rest with MethodText, and
 * shortens file names by the folder SourceRoot returns. It reads the entry's message, so that
 * field has to be set before the call. The tables near the top describe the fields and enum values
 * to the runtime and have to stay in step with the declarations.
 */
#include "game/plugins/console/ConsoleLog.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "managed/engine/core/Application.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/StackTrace.h"

namespace game
{

namespace
{
// These pairs repeat the enumerators of ConsoleLogType by hand, so a new or renumbered kind has to
// be changed in both places.
const pravik::EnumValue kTypeNames[] = {
    {"Error", 1}, {"Assert", 2}, {"Warning", 4}, {"Log", 8}, {"Exception", 16},
};

// Engine log type (its number) -> console flag.
constexpr ConsoleLogType kTypeByEngineType[] = {
    ConsoleLogType::Error,     // Error
    ConsoleLogType::Assert,    // Assert
    ConsoleLogType::Warning,   // Warning
    ConsoleLogType::Log,       // Log
    ConsoleLogType::Exception, // Exception
};

pravik::FieldInfo kLogFields[] = {
    PRAVIK_FIELD(ConsoleLog, id, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, tagIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, message, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, type, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, stackTrace, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, description, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, callerFile, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, callerLine, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleLog, Context, pravik::kFieldPrivate),
};
pravik::FieldInfo kTagFields[] = {
    PRAVIK_FIELD(ConsoleTag, name, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleTag, isActive, pravik::kFieldPrivate),
    PRAVIK_FIELD(ConsoleTag, ignore, pravik::kFieldPrivate),
};

// The formats of a frame, of its location and of message plus trace.
constexpr const char* kFrameSeparator = ":";
constexpr const char* kLocationOpener = " (at ";
constexpr const char* kLocationSeparator = ":";
constexpr const char* kLocationCloser = ")";
constexpr const char* kDescriptionSeparator = "\n";

// This is a prefix test, not an equality test: "TavroEngine.Debug" also matches
// "TavroEngine.DebugLogHandler", and "DebugConsole" matches its nested types too. A name shorter
// than the prefix simply compares unequal, since substr cuts the length to what is there.
bool Skipped(std::string_view fullName)
{
    for (const char* prefix : ConsoleLog::kSkippedTypePrefixes)
        if (fullName.substr(0, std::string_view(prefix).size()) == prefix)
            return true;
    return false;
}

// A method Add with two Int32 parameters gives "Add (Int32, Int32)", and a Run without parameters
// gives "Run ()".
std::string MethodText(System::Reflection::MethodBase* method)
{
    std::string text = System::String::ToUtf8(method->get_Name()) + " (";
    pravik::Array<System::Reflection::ParameterInfo*>* parameters = method->GetParameters();
    for (uint32_t i = 0; i < parameters->Length(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += System::String::ToUtf8(parameters->Data()[i]->get_ParameterType()->get_Name());
    }
    return text + ")";
}

std::string SourceRoot()
{
    std::string data = System::String::ToUtf8(TavroEngine::Application::get_dataPath());
    // The ".." is folded by text alone, without asking the file system: a data path of
    // /work/game/Assets becomes /work/game/. The trailing slash stays, so a file name with this
    // root erased starts without a slash.
    std::filesystem::path root =
        std::filesystem::absolute(data + ConsoleLog::kSourceRootSuffix).lexically_normal();
    return root.string();
}
} // namespace

PRAVIK_DEFINE_ENUM(ConsoleLogType, {.image = kGameImage,
                                    .name = "ConsoleLogType",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kTypeNames});
PRAVIK_DEFINE_VALUE_TYPE(ConsoleLog, {.image = kGameImage, .name = "ConsoleLog", .fields = kLogFields});
PRAVIK_DEFINE_CLASS(ConsoleTag, {.image = kGameImage, .name = "ConsoleTag", .fields = kTagFields});

ConsoleLogType ConsoleLogTypeOf(TavroEngine::LogType type)
{
    // The unsigned cast turns a negative number into a very large one, so a single comparison
    // covers both ends of the table: 3 gives Log, while -1 and 5 both give Assert.
    auto index = static_cast<uint32_t>(type);
    return index < std::size(kTypeByEngineType) ? kTypeByEngineType[index] : ConsoleLogType::Assert;
}

void ConsoleTag::Ctor(System::String* tagName)
{
    pravik::Object::Ctor();
    name = tagName;
    isActive = true;
    ignore = false;
}

void ConsoleLog::CaptureStackTrace()
{
    try
    {
        // True asks for file names and line numbers, which the location text and the caller fields
        // below depend on.
        auto* trace = pravik::New<System::Diagnostics::StackTrace>(true);
        std::string text;
        text.reserve(64);
        const std::string root = SourceRoot();
        // Declared outside the loop because the trace text and the caller fields both start from
        // it. If all frames are skipped it ends equal to the frame count, which leaves an empty
        // trace and no caller.
        int32_t first = 0;
        for (; first < trace->get_FrameCount(); ++first)
        {
            System::Reflection::MethodBase* method = trace->GetFrame(first)->GetMethod();
            if (!Skipped(
                    System::String::ToUtf8(pravik::NotNull(method->get_DeclaringType())->get_FullName())))
                break;
        }
        for (int32_t i = first; i < trace->get_FrameCount(); ++i)
        {
            System::Diagnostics::StackFrame* frame = trace->GetFrame(i);
            System::Reflection::MethodBase* method = frame->GetMethod();
            // A complete line reads "Door:Open (Int32) (at Assets/Door.cs:42)"; a frame without a
            // file name stops after the parameter list.
            text += System::String::ToUtf8(method->get_DeclaringType()->get_Name()) + kFrameSeparator +
                    MethodText(method);
            if (frame->GetFileName() != nullptr)
            {
                std::string file = System::String::ToUtf8(frame->GetFileName());
                // Only a file under the root is shown relative to it; any
                // other keeps its whole name rather than losing its head.
                if (file.compare(0, root.size(), root) == 0)
                    file.erase(0, root.size());
                text += kLocationOpener + file + kLocationSeparator +
                        std::to_string(frame->GetFileLineNumber()) + kLocationCloser;
            }
            text += "\n";
        }
        // Each frame ends its own line, so the break after the last one is removed before the text
        // is stored.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        stackTrace = System::String::New(text);
        description = System::String::New(System::String::ToUtf8(message) + kDescriptionSeparator + text);
        if (first < trace->get_FrameCount())
        {
            callerFile = trace->GetFrame(first)->GetFileName();
            callerLine = trace->GetFrame(first)->GetFileLineNumber();
        }
        else
        {
            callerFile = nullptr;
            callerLine = 0;
        }
    }
    catch (const pravik::ManagedException&)
    {
        // All four results are set again here, because the exception may have come after some of
        // them were already assigned.
        description = message;
        stackTrace = System::String::Empty();
        callerFile = nullptr;
        callerLine = 0;
    }
}

} // namespace game
