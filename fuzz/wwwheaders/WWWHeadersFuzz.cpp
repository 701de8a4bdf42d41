// Reads arbitrary bytes as a response: the part before the first NUL is the
// header text the engine hands over, the rest the body. Any header text must
// parse, any declared character set (a hostile name too) must choose an
// encoding, and the body must decode with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "managed/engine/platform/WWW.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace
{
// The engine's log is not in this program: the unknown-set line goes nowhere.
void IgnoreLog(int32_t, pravik::Object*, pravik::Object*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_init("PRAVIK Root Domain");
    pravik_add_internal_call("TavroEngine.DebugLogHandler::Internal_Log",
                             reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const size_t split = strnlen(text, size);
    System::String* headerText = System::String::New(std::string(text, split));
    auto* body = pravik::Array<uint8_t>::New(static_cast<uint32_t>(split < size ? size - split - 1 : 0));
    if (body->Length() != 0)
        std::memcpy(body->Data(), data + split + 1, body->Length());
    auto* headers = TavroEngine::WWW::ParseResponseHeaders(headerText);
    for (auto pair : *headers)
    {
        // Names are stored upper-cased and found again in any case.
        if (!headers->ContainsKey(pair.key->ToLower()))
            std::abort();
    }
    System::Text::Encoding* encoding = TavroEngine::WWW::TextEncodingOf(headers);
    if (encoding == nullptr || encoding->GetString(body, 0, body->get_Length()) == nullptr)
        std::abort();
    return 0;
}
