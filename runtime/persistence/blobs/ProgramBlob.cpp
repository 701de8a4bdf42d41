/*
 * Turns the byte blob of a compiled shader program into a ProgramParameters object, or into null
 * when the bytes do not fit the layout. ParseProgramBlob allocates the object and ParseInto fills
 * it by pulling words, strings and bytes through one BlobReader cursor, so the order of the reads
 * is the format itself. Keyword names become process-wide indices in ShaderKeywordMap on the way.
 * GetProgramBlobFormat looks at the first two words only and builds nothing.
 */
#include "runtime/persistence/blobs/ProgramBlob.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/blobs/ProgramParameters.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"

namespace
{
// Reads the blob front to back; every read checks what remains and a failed
// one leaves the reader failed for good.
class BlobReader
{
public:
    BlobReader(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end), m_Failed(false) {}

    bool Word(uint32_t& value)
    {
        if (m_Failed || m_End - m_Position < 4)
            return Fail();
        std::memcpy(&value, m_Position, 4);
        m_Position += 4;
        return true;
    }
    bool String(EngineString& text)
    {
        uint32_t length = 0;
        if (!Word(length))
            return false;
        // Rounded up to a multiple of 4 in 64 bits: length 5 takes 8 bytes, and length 0xFFFFFFFE,
        // which would wrap to 0 in 32 bits, stays huge and fails the check below.
        uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (uint64_t(m_End - m_Position) < padded)
            return Fail();
        text.assign(reinterpret_cast<const char*>(m_Position), length);
        m_Position += padded;
        return true;
    }
    // length bytes into out, then the padding to 4.
    bool Bytes(uint32_t length, dynamic_array<uint8_t>& out)
    {
        if (m_Failed || uint64_t(m_End - m_Position) < length)
            return Fail();
        out.assign(m_Position, m_Position + length);
        m_Position += length;
        // The outer modulo turns 4 into 0 for lengths that are already aligned: 6 gives 2, 8 gives
        // 0.
        uint64_t padding = (4 - length % 4) % 4;
        if (uint64_t(m_End - m_Position) < padding)
            return Fail();
        m_Position += padding;
        return true;
    }
    bool Failed() const { return m_Failed; }

private:
    bool Fail()
    {
        m_Failed = true;
        return false;
    }

    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Failed;
};

// On false the object stays partly filled, so the caller must discard it. Keywords registered
// before the failure remain in ShaderKeywordMap.
bool ParseInto(BlobReader& reader, ProgramParameters& parameters)
{
    uint32_t magic = 0;
    if (!reader.Word(magic) || magic != kProgramBlobMagic)
        return false;
    // These three words are read just to move the cursor, which puts the keyword count at byte
    // offset 20.
    uint32_t ignored = 0;
    if (!reader.Word(parameters.m_Format) || !reader.Word(ignored) || !reader.Word(ignored) ||
        !reader.Word(ignored))
        return false;

    parameters.ClearKeywords();
    uint32_t keywordCount = 0;
    if (!reader.Word(keywordCount))
        return false;
    EngineString name;
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!reader.String(name))
            return false;
        // A new name that arrives when the map is full comes back as 127, so such names share that
        // one bit.
        parameters.SetKeyword(ShaderKeywordMap::Create(name.c_str()));
    }

    uint32_t codeLength = 0;
    if (!reader.Word(codeLength) || !reader.Bytes(codeLength, parameters.m_Code))
        return false;

    uint32_t flags = 0;
    uint32_t bindingCount = 0;
    if (!reader.Word(flags) || !reader.Word(bindingCount))
        return false;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        uint32_t source = 0;
        uint32_t target = 0;
        if (!reader.Word(source) || !reader.Word(target))
            return false;
        parameters.AddChannelBinding(source, target);
    }
    parameters.m_Flags |= flags;

    uint32_t bufferCount = 0;
    if (!reader.Word(bufferCount))
        return false;
    for (uint32_t i = 0; i < bufferCount; ++i)
    {
        uint32_t size = 0;
        uint32_t parameterCount = 0;
        if (!reader.String(name) || !reader.Word(size) || !reader.Word(parameterCount))
            return false;
        // The first record's parameters belong to no buffer: they go to the
        // global lists.
        if (i != 0)
            parameters.AddConstantBuffer(name.c_str(), int32_t(size));
        for (uint32_t p = 0; p < parameterCount; ++p)
        {
            EngineString parameterName;
            uint32_t w[6];
            if (!reader.String(parameterName))
                return false;
            for (uint32_t& word : w)
                if (!reader.Word(word))
                    return false;
            // A nonzero w[3] selects a matrix. Words 16, 4, 3, 1, 0, 64 give a matrix with index
            // 16, w6 64 and w2 4; with w[3] at 0 they would give a vector with w3 3.
            if (w[3] != 0)
                parameters.AddMatrixParam(int32_t(w[0]), int32_t(w[5]), parameterName.c_str(), int32_t(w[1]));
            else
                parameters.AddVectorParam(int32_t(w[0]), int32_t(w[5]), int32_t(w[2]), parameterName.c_str());
        }
    }

    uint32_t resourceCount = 0;
    if (!reader.Word(resourceCount))
        return false;
    for (uint32_t i = 0; i < resourceCount; ++i)
    {
        uint32_t kind = 0;
        uint32_t index = 0;
        uint32_t extra = 0;
        if (!reader.String(name) || !reader.Word(kind) || !reader.Word(index) || !reader.Word(extra))
            return false;
        // The kinds share one layout, a name and three words, so an unknown kind can be skipped
        // without losing the position.
        switch (kind)
        {
        case kProgramResourceTexture:
        {
            // The low 8 bits of extra are the dimension and the upper 24 the sampler index:
            // 0x00000302 is dimension 2 with sampler 3, 0xFFFFFF02 is dimension 2 with none.
            uint32_t sampler = extra >> 8;
            parameters.AddTexture(int32_t(index), name.c_str(), int32_t(extra & 0xFF),
                                  sampler == 0xFFFFFF ? -1 : int32_t(sampler));
            break;
        }
        case kProgramResourceSampler:
            parameters.AddSampler(name.c_str(), int32_t(index));
            break;
        case kProgramResourceBuffer:
            parameters.AddBuffer(int32_t(index), name.c_str());
            break;
        default:
            break; // other kinds are read and skipped
        }
    }
    return true;
}
} // namespace

uint32_t GetProgramBlobFormat(const uint8_t* begin, const uint8_t* end)
{
    // A reversed range gives a negative difference and ends here too. A stored format of 0 looks
    // the same to the caller as a rejected blob.
    if (begin == nullptr || end - begin < 8)
        return 0;
    uint32_t magic = 0;
    std::memcpy(&magic, begin, 4);
    if (magic != kProgramBlobMagic)
        return 0;
    uint32_t format = 0;
    std::memcpy(&format, begin + 4, 4);
    return format;
}

// The caller owns the result and gives it back through DestroyProgramParameters, which frees under
// the same label.
ProgramParameters* ParseProgramBlob(const uint8_t* begin, const uint8_t* end)
{
    ProgramParameters* parameters = TavroNew<ProgramParameters>(kMemShader);
    // A missing or reversed range becomes an empty one, so the first Word fails and the message
    // reports 0 bytes.
    if (begin == nullptr || end < begin)
        begin = end = nullptr;
    BlobReader reader(begin, end);
    if (ParseInto(reader, *parameters))
        return parameters;
    ReportMessageFormat(
        kLogModeError, 0, __LINE__,
        "Compiled program data is truncated or malformed (%lld bytes); the variant is not created",
        (long long)(end - begin));
    TavroDelete(parameters, kMemShader);
    return nullptr;
}

void DestroyProgramParameters(ProgramParameters* parameters)
{
    TavroDelete(parameters, kMemShader);
}
