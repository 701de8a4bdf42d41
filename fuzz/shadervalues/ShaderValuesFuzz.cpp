// Feeds arbitrary bytes to the two readers of outside shader values: the
// first byte picks a keyword text (material and program files) or a flat
// property block (command streams). A keyword text of any length and bytes
// gives a set, names past the limit share the last index; a block whose parts
// do not add up is refused, one that is accepted is read, changed, grown and
// hashed within its bytes.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

bool Start()
{
    SetConsoleOutputHook(&Quiet);
    EngineStartUpOptions options;
    return StartEngine(options);
}

void FeedKeywords(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ShaderKeywordSet set;
    KeywordStringToSet(text.c_str(), set);
    EngineString joined;
    KeywordSetToString(set, joined);
    if (ShaderKeywordMap::Count() > kMaxShaderKeywords)
        std::abort();
}

void FeedBlock(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words(size / 4 + 1);
    std::memcpy(words.data(), data, size);
    ShaderPropertySheet sheet(kMemShader);
    if (!sheet.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(words.data()), size))
    {
        if (!sheet.IsEmpty())
            std::abort();
        return;
    }
    for (int position = 0; position < sheet.GetPropertyCount(); ++position)
        if (size_t(sheet.GetValueOffset(position)) + 4 > sheet.GetValueBufferSize())
            std::abort();
    int32_t name = -1;
    FastPropertyName::Init(name, "_MainTex");
    sheet.SetTextureScaleOffset(name, 2.0f, 2.0f, 0.5f, 0.5f);
    for (int position = sheet.GetRangeBegin(ShaderPropertySheet::kTypeFloat);
         position < sheet.GetRangeEnd(ShaderPropertySheet::kTypeFloat); ++position)
        sheet.SetFloat(sheet.GetName(position), false, sheet.GetFloat(position));
    sheet.ComputeHash();
    std::vector<uint32_t> again(sheet.GetSerializedSize() / 4 + 1);
    sheet.WriteSerializedBuffer(reinterpret_cast<uint8_t*>(again.data()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    if (!started || size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        FeedKeywords(data + 1, size - 1);
    else
        FeedBlock(data + 1, size - 1);
    return 0;
}
