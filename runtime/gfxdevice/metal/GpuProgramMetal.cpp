// GPU programs from shading-language source, their constant upload into the
// ring and the built-in matrices.
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/color/HalfFloat.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/KernelPath.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/shaders/ShaderPropertySheet.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace
{
const char* const kEntryPoint = "xlatMtlMain";

HalfFloatTables g_HalfTables;

void PrintSource(const char* source, size_t length)
{
    std::string text(source, strnlen(source, length));
    PrintLongTextByLines(text.c_str(), 1000);
}

GfxDeviceMetal* CurrentMetalGfxDevice()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal
               ? static_cast<GfxDeviceMetal*>(device)
               : nullptr;
}

// Bytes of one prepared value: matrices (and arrays) 64, the rest 16.
size_t ValueBytes(const ValueParameter& parameter)
{
    return parameter.isMatrix != 0 || parameter.arraySize > 1 ? 64 : 16;
}

// A cursor over a prepared value stream as the shared reader reads it (a
// read past the end fails and stays put); an unbounded one (the device's own
// prepared streams, which end in terminators) checks nothing, as it runs for
// every value of every draw.
template <bool Bounded> struct ValueCursor
{
    const uint8_t* at;
    const uint8_t* end;

    bool Has(size_t size) const { return !Bounded || size_t(end - at) >= size; }
    bool Word(uint32_t& word)
    {
        if (!Has(sizeof(word)))
            return false;
        std::memcpy(&word, at, sizeof(word));
        at += sizeof(word);
        return true;
    }
};

// Skips one value section of a prepared buffer; false when it runs short.
template <bool Bounded>
bool SkipSection(ValueCursor<Bounded>& cursor, const dynamic_array<ValueParameter>& list)
{
    for (;;)
    {
        uint32_t index = 0;
        if (!cursor.Word(index))
            return false;
        if (index == kValueBufferTerminator)
            return true;
        if (index >= list.size())
            return false;
        const size_t bytes = ValueBytes(list[index]);
        if (!cursor.Has(bytes))
            return false;
        cursor.at += bytes;
    }
}

// A float vector of four components, neither a matrix nor an array: the
// type and the three bytes after it compared at once.
inline bool IsFloat4(const ValueParameter& p)
{
    static_assert(offsetof(ValueParameter, rows) == offsetof(ValueParameter, type) + 4 &&
                      offsetof(ValueParameter, columns) == offsetof(ValueParameter, rows) + 1 &&
                      offsetof(ValueParameter, isMatrix) == offsetof(ValueParameter, columns) + 1,
                  "the type is followed by rows, columns and the matrix flag");
    uint64_t signature;
    std::memcpy(&signature, &p.type, sizeof(signature));
    constexpr uint64_t kFloat4 =
        uint64_t(uint32_t(kShaderParamFloat)) | (uint64_t(1) << 32) | (uint64_t(4) << 40);
    return (signature & 0x00FFFFFFFFFFFFFFull) == kFloat4 && p.arraySize <= 1;
}

// Writes one value that is not a plain float4 (its bytes at value, 16 or 64
// of them) into the stage's constants, converted by its type; nothing when it
// falls outside the stage's space.
void WriteValue(const ValueParameter& p, const uint8_t* value, uint8_t* constants, size_t space)
{
    const bool wide = p.isMatrix != 0 || p.arraySize > 1;
    const size_t valueBytes = wide ? 64 : 16;
    const bool matrix = p.rows != 1;
    const int components = matrix ? 16 : std::clamp<int>(p.columns, 1, 4);
    const size_t bytes = size_t(components) * (p.type == 2 ? 1 : p.type == 3 || p.type == 4 ? 2 : 4);
    if (p.location < 0 || size_t(p.location) + bytes > space)
        return;
    uint8_t* dest = constants + p.location;
    // Floats go in as they are, in copies of fixed size.
    if (p.type == kShaderParamFloat && (wide || !matrix))
    {
        std::memcpy(dest, value, bytes);
        return;
    }
    float converted[16] = {};
    std::memcpy(converted, value, valueBytes);
    WriteMetalConstant(dest, p.type, matrix, p.columns, converted);
}

// Writes the first constant buffer's values of a stream into the stage's
// constants; false when the stream runs short or names no parameter.
template <bool Bounded>
bool WriteConstantValues(ValueCursor<Bounded>& cursor, const dynamic_array<ValueParameter>& list,
                         uint8_t* constants, size_t space)
{
    const ValueParameter* values = list.data();
    const size_t count = list.size();
    for (;;)
    {
        uint32_t index = 0;
        if (!cursor.Word(index))
            return false;
        if (index >= count) // the terminator is above any index
            return index == kValueBufferTerminator;
        const ValueParameter& p = values[index];
        // Most values are one float4: copied as they are.
        if (IsFloat4(p))
        {
            if (!cursor.Has(16))
                return false;
            // A location outside the stage's reserved space writes nothing
            // (a negative one reads as a huge offset).
            if (uint64_t(uint32_t(p.location)) + 16 <= space)
                std::memcpy(constants + p.location, cursor.at, 16);
            cursor.at += 16;
            continue;
        }
        const size_t valueBytes = ValueBytes(p);
        if (!cursor.Has(valueBytes))
            return false;
        WriteValue(p, cursor.at, constants, space);
        cursor.at += valueBytes;
    }
}

// The sections after the values: the texture bindings (handed to the device
// when there are any) and the buffers, which this device does not bind.
template <bool Bounded>
const uint8_t* ApplyTextureAndBufferSections(ValueCursor<Bounded>& cursor, GfxDeviceMetal* device,
                                             ShaderStage stage)
{
    uint32_t count = 0;
    if (!cursor.Word(count))
        return cursor.at;
    if (!cursor.Has(size_t(count) * sizeof(TextureBinding)))
        return cursor.at;
    const uint8_t* bindings = cursor.at;
    cursor.at += size_t(count) * sizeof(TextureBinding);
    if (count > 0 && device != nullptr)
    {
        dynamic_array<TextureBinding> list(kMemTempAlloc);
        list.resize_uninitialized(count);
        std::memcpy(list.data(), bindings, size_t(count) * sizeof(TextureBinding));
        device->SetTextures(stage, int(count), list.data());
    }
    uint32_t word = 0;
    while (cursor.Word(word) && word != kValueBufferTerminator)
        if (cursor.Has(sizeof(uint32_t)))
            cursor.at += sizeof(uint32_t);
    return cursor.at;
}

// A float4 in a prepared stream: its index word and its 16 bytes.
constexpr uint32_t kStreamFloat4Bytes = 20;

// Not 0 when a run's index words are not expected, expected + 1, ...: four
// at a time, the differences gathered without a branch.
inline uint32_t RunWordsDiffer(const uint8_t* words, uint32_t expected, uint32_t count)
{
    auto word = [](const uint8_t* at)
    {
        uint32_t w;
        std::memcpy(&w, at, sizeof(w));
        return w;
    };
    uint32_t difference = 0, k = 0;
    for (; k + 4 <= count; k += 4, words += 4 * kStreamFloat4Bytes)
        difference |= (word(words) ^ (expected + k)) |
                      (word(words + kStreamFloat4Bytes) ^ (expected + k + 1)) |
                      (word(words + 2 * kStreamFloat4Bytes) ^ (expected + k + 2)) |
                      (word(words + 3 * kStreamFloat4Bytes) ^ (expected + k + 3));
    for (; k < count; ++k, words += kStreamFloat4Bytes)
        difference |= word(words) ^ (expected + k);
    return difference;
}

// Four values of a run, one a stream slot apart from `from` on, into 64
// consecutive bytes in one store.
__attribute__((always_inline)) inline void CopyFourValues(const uint8_t* from, uint8_t* to)
{
    uint8_t values[64];
    std::memcpy(values, from, 16);
    std::memcpy(values + 16, from + kStreamFloat4Bytes, 16);
    std::memcpy(values + 32, from + 2 * kStreamFloat4Bytes, 16);
    std::memcpy(values + 48, from + 3 * kStreamFloat4Bytes, 16);
    std::memcpy(to, values, 64);
}

// Copies a run's values (each after its index word) to consecutive float4s,
// four at a time. The count is the caller's local: the stores may alias
// anything, so a count read through a reference would be read again after
// each one.
inline void CopyRun(const uint8_t* from, uint8_t* to, uint32_t count)
{
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4, from += 4 * kStreamFloat4Bytes, to += 64)
    {
        CopyFourValues(from, to);
    }
    for (; k < count; ++k, from += kStreamFloat4Bytes, to += 16)
        std::memcpy(to, from, 16);
}

// CopyRun and RunWordsDiffer in one pass, for constants that hold nothing
// yet: the values go in as their words are read.
inline uint32_t CopyRunReadingWords(const uint8_t* words, uint8_t* to, uint32_t expected, uint32_t count)
{
    auto word = [](const uint8_t* at)
    {
        uint32_t w;
        std::memcpy(&w, at, sizeof(w));
        return w;
    };
    uint32_t difference = 0, k = 0;
    for (; k + 4 <= count; k += 4, words += 4 * kStreamFloat4Bytes, to += 64)
    {
        difference |= (word(words) ^ (expected + k)) |
                      (word(words + kStreamFloat4Bytes) ^ (expected + k + 1)) |
                      (word(words + 2 * kStreamFloat4Bytes) ^ (expected + k + 2)) |
                      (word(words + 3 * kStreamFloat4Bytes) ^ (expected + k + 3));
        CopyFourValues(words + 4, to);
    }
    for (; k < count; ++k, words += kStreamFloat4Bytes, to += 16)
    {
        difference |= word(words) ^ (expected + k);
        std::memcpy(to, words + 4, 16);
    }
    return difference;
}

// Four values of a run into constants that hold nothing yet, their index
// words checked as they go in (not 0 when one differs).
__attribute__((always_inline)) inline uint32_t CopyFourReadingWords(const uint8_t* words, uint8_t* to,
                                                                    uint32_t expected)
{
    uint32_t w[4];
    std::memcpy(&w[0], words, 4);
    std::memcpy(&w[1], words + kStreamFloat4Bytes, 4);
    std::memcpy(&w[2], words + 2 * kStreamFloat4Bytes, 4);
    std::memcpy(&w[3], words + 3 * kStreamFloat4Bytes, 4);
    CopyFourValues(words + 4, to);
    return (w[0] ^ expected) | (w[1] ^ (expected + 1)) | (w[2] ^ (expected + 2)) | (w[3] ^ (expected + 3));
}

#if TAVRO_KERNELS_SSE
// The index words of four values of a run, one a lane.
__attribute__((always_inline)) inline __m128i FourWords(const uint8_t* words)
{
    auto word = [](const uint8_t* at)
    {
        int32_t w;
        std::memcpy(&w, at, sizeof(w));
        return _mm_cvtsi32_si128(w);
    };
    return _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(word(words), word(words + kStreamFloat4Bytes)),
        _mm_unpacklo_epi32(word(words + 2 * kStreamFloat4Bytes), word(words + 3 * kStreamFloat4Bytes)));
}

// Four values of a run into constants that hold nothing yet; their index
// words, against `expected` lane by lane, leave their differences.
__attribute__((always_inline)) inline __m128i CopyFourCheckingWords(const uint8_t* words, uint8_t* to,
                                                                    __m128i expected)
{
    CopyFourValues(words + 4, to);
    return _mm_xor_si128(FourWords(words), expected);
}

// A planned run of whole groups of four into the block: its index words
// checked against the run's lanes as the values go in (not zero when one
// differs).
__attribute__((always_inline)) inline __m128i CopyPlannedGroups(const uint8_t* words, uint8_t* to,
                                                                const uint32_t lanes[4], uint32_t groups)
{
    constexpr uint32_t kGroup = 4 * kStreamFloat4Bytes;
    const __m128i four = _mm_set1_epi32(4);
    __m128i expected = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    __m128i difference = CopyFourCheckingWords(words, to, expected);
    if (groups >= 2)
    {
        expected = _mm_add_epi32(expected, four);
        difference = _mm_or_si128(difference, CopyFourCheckingWords(words + kGroup, to + 64, expected));
    }
    if (groups >= 3)
    {
        expected = _mm_add_epi32(expected, four);
        difference = _mm_or_si128(difference, CopyFourCheckingWords(words + 2 * kGroup, to + 128, expected));
    }
    if (groups == 4)
    {
        expected = _mm_add_epi32(expected, four);
        difference = _mm_or_si128(difference, CopyFourCheckingWords(words + 3 * kGroup, to + 192, expected));
    }
    return difference;
}
#endif

// CopyRunReadingWords with the loop laid out for the runs most programs
// have, of four, eight, twelve or sixteen values (their words checked four
// at a time).
__attribute__((always_inline)) inline uint32_t CopyPlannedRun(const uint8_t* words, uint8_t* to,
                                                              uint32_t expected, uint32_t count)
{
#if TAVRO_KERNELS_SSE
    if (count == 0 || count > 16 || count % 4 != 0)
        return CopyRunReadingWords(words, to, expected, count);
    const uint32_t lanes[4] = {expected, expected + 1, expected + 2, expected + 3};
    const __m128i difference = CopyPlannedGroups(words, to, lanes, count / 4);
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi32(difference, _mm_setzero_si128())) ^ 0xFFFF);
#else
    constexpr uint32_t kGroup = 4 * kStreamFloat4Bytes;
    switch (count)
    {
    case 4:
        return CopyFourReadingWords(words, to, expected);
    case 8:
        return CopyFourReadingWords(words, to, expected) |
               CopyFourReadingWords(words + kGroup, to + 64, expected + 4);
    case 12:
        return CopyFourReadingWords(words, to, expected) |
               CopyFourReadingWords(words + kGroup, to + 64, expected + 4) |
               CopyFourReadingWords(words + 2 * kGroup, to + 128, expected + 8);
    case 16:
        return CopyFourReadingWords(words, to, expected) |
               CopyFourReadingWords(words + kGroup, to + 64, expected + 4) |
               CopyFourReadingWords(words + 2 * kGroup, to + 128, expected + 8) |
               CopyFourReadingWords(words + 3 * kGroup, to + 192, expected + 12);
    default:
        return CopyRunReadingWords(words, to, expected, count);
    }
#endif
}

// Adds one value section (each value in list order, then the terminator)
// at the plan's end; its values are written when it is the first constant
// buffer's.
void AppendSectionToPlan(MetalStagePlan& plan, const dynamic_array<ValueParameter>& list, bool written,
                         size_t space)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ValueParameter& p = list[i];
        const uint32_t offset = plan.valueBytes;
        const uint32_t source = offset + uint32_t(sizeof(uint32_t));
        plan.valueBytes = source + uint32_t(ValueBytes(p));
        if (written && IsFloat4(p) && uint64_t(uint32_t(p.location)) + 16 <= space)
        {
            if (!plan.copies.empty())
            {
                MetalStagePlan::Copy& run = plan.copies.back();
                if (run.offset + kStreamFloat4Bytes * run.count == offset && run.expected + run.count == i &&
                    run.dest + 16 * run.count == uint32_t(p.location))
                {
                    ++run.count;
                    continue;
                }
            }
            plan.copies.push_back(MetalStagePlan::Copy{offset, uint32_t(i), uint32_t(p.location), 1});
            continue;
        }
        plan.words.push_back(MetalStagePlan::Word{offset, uint32_t(i)});
        if (written && !IsFloat4(p))
            plan.writes.push_back(MetalStagePlan::Write{source, uint32_t(i)});
    }
    plan.words.push_back(MetalStagePlan::Word{plan.valueBytes, kValueBufferTerminator});
    plan.valueBytes += uint32_t(sizeof(uint32_t));
}
} // namespace

MetalLibrary* CompileMetalLibrary(const char* source, size_t length)
{
    MetalError error;
    MetalLibrary* library = MetalDeviceNewLibraryWithSource(CurrentMetalDevice(), source, length, &error);
    if (library == nullptr || !error.localizedDescription.empty() || !error.localizedFailureReason.empty())
    {
        ConsolePrintf("%s\n%s\n\n",
                      error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
        if (source != nullptr)
            PrintSource(source, length);
    }
    return library;
}

GpuProgram* GpuProgramMetal::Create(int32_t type, const uint8_t* source, size_t length,
                                    GpuProgramCreateOutput& output)
{
    GpuProgramMetal* program = TavroNew<GpuProgramMetal>(kMemShader);
    const char* text = reinterpret_cast<const char*>(source);
    GfxDeviceMetal* device = CurrentMetalGfxDevice();
    if (device != nullptr && device->IsVerboseLogging())
    {
        ConsolePrintf("CreateFromTintforgeSource %p\n", static_cast<void*>(program));
        if (text != nullptr)
            PrintSource(text, length);
    }
    program->m_Stage = type == kGpuProgramTypeMetalVertex ? kShaderStageVertex : kShaderStageFragment;
    MetalLibrary* library = text != nullptr ? CompileMetalLibrary(text, length) : nullptr;
    if (library != nullptr)
    {
        program->m_Function = MetalLibraryNewFunctionWithName(library, kEntryPoint);
        if (program->m_Function == nullptr)
            ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", kEntryPoint);
    }
    MetalRelease(library);
    if (program->m_Function == nullptr)
        program->m_NotSupported = true;
    if (output.channelBindings != nullptr)
        program->SetBindings(*output.channelBindings);
    return program;
}

GpuProgramMetal::~GpuProgramMetal()
{
    MetalRelease(m_Function);
}

void WriteMetalConstant(uint8_t* dest, int type, bool matrix, int columns, const float* values)
{
    const int count = matrix ? 16 : std::clamp(columns, 1, 4);
    switch (type)
    {
    case 0:
        std::memcpy(dest, values, sizeof(float) * size_t(count));
        break;
    case 2:
        for (int i = 0; i < count; ++i)
            dest[i] = values[i] != 0.0f ? 1 : 0;
        break;
    case 3:
        if (!g_HalfTables.built)
            BuildHalfFloatTables(g_HalfTables);
        for (int i = 0; i < count; ++i)
        {
            const uint16_t half = FloatToHalf(g_HalfTables, values[i]);
            std::memcpy(dest + 2 * i, &half, 2);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i)
        {
            // Vectors keep the low bits of the truncated value; matrices go
            // through an unsigned conversion, so negatives become 0.
            const float v = values[i];
            uint16_t word;
            if (matrix)
                word = uint16_t(v <= 0.0f || std::isnan(v) ? 0u
                                : v >= 4294967295.0f       ? 0xFFFFFFFFu
                                                           : uint32_t(v));
            else
                word = uint16_t(int32_t(std::isnan(v) ? 0.0f : std::clamp(v, -2147483648.0f, 2147483520.0f)));
            std::memcpy(dest + 2 * i, &word, 2);
        }
        break;
    default:
        for (int i = 0; i < count; ++i)
        {
            const float v = values[i];
            const int32_t word = int32_t(std::isnan(v) ? 0.0f : std::clamp(v, -2147483648.0f, 2147483520.0f));
            std::memcpy(dest + 4 * i, &word, 4);
        }
        break;
    }
}

template <bool Bounded>
const uint8_t* GpuProgramMetal::ApplyValuesFrom(GfxDeviceMetal* device,
                                                const GpuProgramParameters& parameters, const uint8_t* buffer,
                                                const uint8_t* end)
{
    ValueCursor<Bounded> cursor{buffer, end};
    if (!SkipSection(cursor, parameters.GetValues()))
        return cursor.at;
    const dynamic_array<ConstantBufferParameter>& constantBuffers = parameters.GetConstantBuffers();
    for (size_t b = 0; b < constantBuffers.size(); ++b)
    {
        const dynamic_array<ValueParameter>& list = constantBuffers[b].values;
        if (b != 0 || device == nullptr)
        {
            if (!SkipSection(cursor, list))
                return cursor.at;
            continue;
        }
        if (!WriteConstantValues(cursor, list, device->ConstantRing().StageConstants(m_Stage),
                                 size_t(constantBuffers[0].size)))
            return cursor.at;
    }
    return ApplyTextureAndBufferSections(cursor, device, ShaderStage(m_Stage));
}

uint32_t MetalBuiltinTargets(const BuiltinMatrixParameter* records, size_t space,
                             uint32_t offsets[kBuiltinPerObjectMatrixCount])
{
    uint32_t mask = 0;
    for (int i = 0; i < kBuiltinPerObjectMatrixCount; ++i)
    {
        offsets[i] = uint32_t(records[i].location);
        if (uint64_t(uint32_t(records[i].location)) + 64 <= space)
            mask |= 1u << i;
    }
    return mask;
}

void GpuProgramMetal::BuildPlan(const GpuProgramParameters& parameters, int32_t space)
{
    m_Plan.parameters = &parameters;
    m_Plan.serial = parameters.GetPreparedSerial();
    m_Plan.space = space;
    const size_t bytes = size_t(std::max(space, 0));
    const dynamic_array<ConstantBufferParameter>& buffers = parameters.GetConstantBuffers();
    m_Plan.hasConstantBuffer = !buffers.empty();
    m_Plan.builtinMask = MetalBuiltinTargets(parameters.GetBuiltinMatrices(), bytes, m_Plan.builtinOffsets);
    m_Plan.valueBytes = 0;
    m_Plan.words.clear();
    m_Plan.copies.clear();
    m_Plan.writes.clear();
    AppendSectionToPlan(m_Plan, parameters.GetValues(), false, bytes);
    for (size_t b = 0; b < buffers.size(); ++b)
        AppendSectionToPlan(m_Plan, buffers[b].values, b == 0, bytes);
    m_Plan.oneRun = buffers.size() == 1 && parameters.GetValues().empty() && m_Plan.words.size() == 2 &&
                    m_Plan.copies.size() == 1 && m_Plan.writes.empty();
}

namespace
{
// Non-zero unless a one-run stream of valueBytes starts and ends with its
// terminators and its texture and buffer sections are empty.
__attribute__((always_inline)) inline uint64_t OneRunFrameDiffers(const uint8_t* buffer, uint32_t valueBytes)
{
    uint32_t first, last;
    uint64_t sections;
    std::memcpy(&first, buffer, sizeof(first));
    std::memcpy(&last, buffer + valueBytes - sizeof(last), sizeof(last));
    std::memcpy(&sections, buffer + valueBytes, sizeof(sections));
    return uint64_t((first ^ kValueBufferTerminator) | (last ^ kValueBufferTerminator)) |
           (sections ^ (uint64_t(kValueBufferTerminator) << 32));
}
} // namespace

// The two terminators, the run's index words and the empty texture and
// buffer sections checked at once, then the run copied; null when any
// differs (nothing written then).
__attribute__((always_inline)) inline const uint8_t*
GpuProgramMetal::ApplyOneRun(GfxDeviceMetal* device, const MetalStagePlan& plan, const uint8_t* buffer)
{
    const MetalStagePlan::Copy run = plan.copies[0];
    const uint64_t difference = OneRunFrameDiffers(buffer, plan.valueBytes) |
                                RunWordsDiffer(buffer + run.offset, run.expected, run.count);
    if (difference != 0)
        return nullptr;
    CopyRun(buffer + run.offset + sizeof(uint32_t), device->ConstantRing().StageConstants(m_Stage) + run.dest,
            run.count);
    return buffer + plan.valueBytes + sizeof(uint64_t);
}

// ApplyOneRun into a block that SetShaders has just started: what it holds
// is not a draw's yet, so the run goes in as its words are checked, and a
// stream that is not the plan's one run is read again from the start by the
// caller, over what went in.
__attribute__((always_inline)) inline bool GpuProgramMetal::ApplyOneRunToNewBlock(GfxDeviceMetal* device,
                                                                                  const MetalStagePlan& plan,
                                                                                  const uint8_t* buffer)
{
    const MetalStagePlan::Copy run = plan.copies[0];
    const uint32_t words =
        CopyRunReadingWords(buffer + run.offset, device->ConstantRing().StageConstants(m_Stage) + run.dest,
                            run.expected, run.count);
    return (OneRunFrameDiffers(buffer, plan.valueBytes) | words) == 0;
}

const uint8_t* GpuProgramMetal::ApplyPlannedValues(GfxDeviceMetal* device,
                                                   const GpuProgramParameters& parameters,
                                                   const MetalStagePlan& plan, const uint8_t* buffer)
{
    // A stream that lists other values than all of them in order (a sheet's
    // own values) is read by the parameter lists instead, before anything
    // is copied.
    for (const MetalStagePlan::Word& word : plan.words)
    {
        uint32_t found;
        std::memcpy(&found, buffer + word.offset, sizeof(found));
        if (found != word.expected)
            return ApplyValuesFrom<false>(device, parameters, buffer, nullptr);
    }
    if (plan.hasConstantBuffer)
    {
        // The runs' index words are all checked before any value goes in.
        const MetalStagePlan::Copy* runs = plan.copies.data();
        const size_t runCount = plan.copies.size();
        uint32_t difference = 0;
        for (size_t r = 0; r < runCount; ++r)
            difference |= RunWordsDiffer(buffer + runs[r].offset, runs[r].expected, runs[r].count);
        if (difference != 0)
            return ApplyValuesFrom<false>(device, parameters, buffer, nullptr);
        uint8_t* constants = device->ConstantRing().StageConstants(m_Stage);
        for (size_t r = 0; r < runCount; ++r)
            CopyRun(buffer + runs[r].offset + sizeof(uint32_t), constants + runs[r].dest, runs[r].count);
        for (const MetalStagePlan::Write& write : plan.writes)
            WriteValue(parameters.GetConstantBuffers()[0].values[write.index], buffer + write.source,
                       constants, size_t(plan.space));
    }
    const uint8_t* at = buffer + plan.valueBytes;
    // Most draws bind no textures and no buffers.
    uint64_t empty;
    std::memcpy(&empty, at, sizeof(empty));
    if (empty == uint64_t(kValueBufferTerminator) << 32)
        return at + sizeof(empty);
    ValueCursor<false> cursor{at, nullptr};
    return ApplyTextureAndBufferSections(cursor, device, ShaderStage(m_Stage));
}

const uint8_t* GpuProgramMetal::ApplyValues(const GpuProgramParameters& parameters, const uint8_t* buffer,
                                            const uint8_t* end)
{
    // The prepared stream has no length of its own when end is null: its
    // sections end with terminators the reader stops at.
    return ApplyValuesTo(CurrentMetalGfxDevice(), parameters, buffer, end);
}

const uint8_t* GpuProgramMetal::ApplyValuesTo(GfxDeviceMetal* device, const GpuProgramParameters& parameters,
                                              const uint8_t* buffer, const uint8_t* end)
{
    if (end != nullptr)
        return ApplyValuesFrom<true>(device, parameters, buffer, end);
    if (device != nullptr)
        if (const MetalStagePlan* plan = PlanFor(parameters))
        {
            if (plan->oneRun)
                if (const uint8_t* after = ApplyOneRun(device, *plan, buffer))
                    return after;
            return ApplyPlannedValues(device, parameters, *plan, buffer);
        }
    return ApplyValuesFrom<false>(device, parameters, buffer, end);
}

// ---- the device's program and matrix slots ----

namespace
{
class MetalProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t size,
                            GpuProgramCreateOutput& output) override
    {
        return GpuProgramMetal::Create(type, blob, size, output);
    }
};
MetalProgramMaker g_MetalProgramMaker;
} // namespace

void RegisterMetalGpuProgramMaker()
{
    SetMetalGpuProgramMaker(&g_MetalProgramMaker);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
        static_cast<GpuProgramMetal*>(program)->SetDebugName(name);
}

bool GfxDeviceMetal::IsShaderStageActive(ShaderStage stage) const
{
    return stage > 0 && stage < kShaderStageCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgramData(void* programData)
{
    GfxDevice::DestroySubProgramData(programData);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    ForgetPipelineInputs(); // a later program may take its address
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_StagesWithPrograms &= ~(1u << stage);
            m_StagesWithParameters &= ~(1u << stage);
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
            m_StagePlansValid = false;
            m_PlannedPairOfGroups = false;
        }
    TavroDelete(static_cast<GpuProgramMetal*>(program), kMemShader);
}

namespace
{
// Whether stages 1-5 of two arrays of pointers hold the same pointers.
__attribute__((always_inline)) inline bool SameStages(const void* const* a, const void* const* b)
{
    static_assert(kShaderStageCount == 6, "stages 1-5: two pairs and one");
#if TAVRO_KERNELS_SSE
    const __m128i d = _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 1)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 1))),
                                   _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 3))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF && a[5] == b[5];
#else
    return std::memcmp(a + 1, b + 1, 5 * sizeof(void*)) == 0;
#endif
}
} // namespace

#if TAVRO_KERNELS_SSE
namespace
{
// Whether the vertex and fragment stages of two arrays of programs and
// parameters are those bound and their other stages (3-5) are empty, as the
// bound ones are when this is asked: in one test.
__attribute__((always_inline)) inline bool SameVertexAndFragmentBindings(const void* const* bound,
                                                                         const void* const* programs,
                                                                         const void* const* boundParameters,
                                                                         const void* const* parameters)
{
    auto load = [](const void* const* a, int i)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)); };
    const __m128i d = _mm_or_si128(_mm_or_si128(_mm_xor_si128(load(bound, 1), load(programs, 1)),
                                                _mm_xor_si128(load(boundParameters, 1), load(parameters, 1))),
                                   _mm_or_si128(load(programs, 3), load(parameters, 3)));
    const uintptr_t last =
        reinterpret_cast<uintptr_t>(programs[5]) | reinterpret_cast<uintptr_t>(parameters[5]);
    return (uintptr_t(_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) ^ 0xFFFF) | last) == 0;
}

} // namespace
#endif

void GfxDeviceMetal::SetShaders(GpuProgram* const programs[kShaderStageCount],
                                const GpuProgramParameters* const parameters[kShaderStageCount],
                                const uint8_t* const parameterValues[kShaderStageCount])
{
#if TAVRO_KERNELS_SSE
    // Draw after draw binds the programs and parameters bound already, a
    // vertex and a fragment stream of one run each, while their plans hold:
    // the block is laid out as the last one and both runs go in as their
    // index words and frames are checked. Nothing here calls out, so the
    // case saves no registers; every other goes through SetShadersPlanned.
    static_assert(sizeof(m_Programs) == sizeof(GpuProgram*) * kShaderStageCount &&
                      sizeof(m_Parameters) == sizeof(GpuProgramParameters*) * kShaderStageCount,
                  "the bound programs and parameters compare as arrays");
    const uint8_t* vertexValues = parameterValues[kShaderStageVertex];
    const uint8_t* fragmentValues = parameterValues[kShaderStageFragment];
    if (g_MetalPassOpen && m_PlannedPairOfGroups && PlannedStagesHold() && vertexValues != nullptr &&
        fragmentValues != nullptr &&
        SameVertexAndFragmentBindings(reinterpret_cast<const void* const*>(m_Programs),
                                      reinterpret_cast<const void* const*>(programs),
                                      reinterpret_cast<const void* const*>(m_Parameters),
                                      reinterpret_cast<const void* const*>(parameters)) &&
        m_ConstantRing.StartPlannedBlockInPlace(m_PlannedBlockSize, m_PlannedStageOffsets))
    {
        uint8_t* block = m_ConstantRing.GetBlockContents();
        const PlannedRunMetal& vertex = m_PlannedRuns[0];
        const PlannedRunMetal& fragment = m_PlannedRuns[1];
        const __m128i words =
            _mm_or_si128(CopyPlannedGroups(vertexValues + vertex.offset, block + vertex.destInBlock,
                                           vertex.lanes, vertex.groups),
                         CopyPlannedGroups(fragmentValues + fragment.offset, block + fragment.destInBlock,
                                           fragment.lanes, fragment.groups));
        const uint64_t frames = OneRunFrameDiffers(vertexValues, vertex.valueBytes) |
                                OneRunFrameDiffers(fragmentValues, fragment.valueBytes);
        if ((uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi32(words, _mm_setzero_si128())) ^ 0xFFFF)) |
             frames) == 0)
            return;
        // Either stream not its run: both are read again over what went in.
        ApplyPlannedStageValues(parameterValues);
        return;
    }
#endif
    SetShadersPlanned(programs, parameters, parameterValues);
}

void GfxDeviceMetal::SetShadersPlanned(GpuProgram* const programs[kShaderStageCount],
                                       const GpuProgramParameters* const parameters[kShaderStageCount],
                                       const uint8_t* const parameterValues[kShaderStageCount])
{
    EnsureRenderPassMetal();
    const bool sameBindings = SameStages(reinterpret_cast<const void* const*>(m_Programs),
                                         reinterpret_cast<const void* const*>(programs)) &&
                              SameStages(reinterpret_cast<const void* const*>(m_Parameters),
                                         reinterpret_cast<const void* const*>(parameters));
    // While their plans hold, the block is laid out as the last one and each
    // stream goes in by its plan, without reading the parameters again.
    if (sameBindings && m_StagePlansValid && PlannedStagesHold())
    {
        m_ConstantRing.StartPlannedBlock(m_PlannedBlockSize, m_PlannedStageOffsets);
        ApplyPlannedStageValues(parameterValues);
        return;
    }
    SetShadersChecked(programs, parameters, parameterValues, sameBindings);
}

void GfxDeviceMetal::ApplyPlannedStageValues(const uint8_t* const parameterValues[kShaderStageCount])
{
    uint8_t* block = m_ConstantRing.GetBlockContents();
    // Most draws: a vertex and a fragment stream of one run each, both
    // checked at once. Either not its run, both are read again below (the
    // block is new, so what went in is only written over).
    const uint8_t* vertexValues = parameterValues[kShaderStageVertex];
    const uint8_t* fragmentValues = parameterValues[kShaderStageFragment];
    if (m_PlannedPairOfRuns && vertexValues != nullptr && fragmentValues != nullptr)
    {
        const PlannedStageMetal& vertex = m_PlannedStages[0];
        const PlannedStageMetal& fragment = m_PlannedStages[1];
        const uint64_t difference =
            CopyPlannedRun(vertexValues + vertex.runOffset, block + vertex.runDestInBlock, vertex.runExpected,
                           vertex.runCount) |
            CopyPlannedRun(fragmentValues + fragment.runOffset, block + fragment.runDestInBlock,
                           fragment.runExpected, fragment.runCount) |
            OneRunFrameDiffers(vertexValues, vertex.valueBytes) |
            OneRunFrameDiffers(fragmentValues, fragment.valueBytes);
        if (difference == 0)
            return;
    }
    for (uint32_t i = 0, n = m_PlannedStageCount; i < n; ++i)
    {
        const PlannedStageMetal& planned = m_PlannedStages[i];
        const uint8_t* values = parameterValues[planned.stage];
        if (values == nullptr)
            continue;
        // The block is new: the run goes in as its words are checked, and a
        // stream that is not the run is read again over it.
        if (planned.oneRun && (CopyPlannedRun(values + planned.runOffset, block + planned.runDestInBlock,
                                              planned.runExpected, planned.runCount) |
                               OneRunFrameDiffers(values, planned.valueBytes)) == 0)
            continue;
        planned.program->ApplyValuesTo(this, *planned.parameters, values, nullptr);
    }
}

void GfxDeviceMetal::SetShadersChecked(GpuProgram* const programs[kShaderStageCount],
                                       const GpuProgramParameters* const parameters[kShaderStageCount],
                                       const uint8_t* const parameterValues[kShaderStageCount],
                                       bool sameBindings)
{
    m_ConstantRing.StartBlock();
    if (!sameBindings)
    {
        uint32_t bound = 0, withParameters = 0;
        for (int stage = 1; stage < kShaderStageCount; ++stage)
        {
            GpuProgramMetal* program = static_cast<GpuProgramMetal*>(programs[stage]);
            m_Programs[stage] = program;
            m_Parameters[stage] = parameters[stage];
            if (program == nullptr)
                continue;
            bound |= 1u << stage;
            if (parameters[stage] != nullptr)
                withParameters |= 1u << stage;
        }
        m_StagesWithPrograms = bound;
        m_StagesWithParameters = withParameters;
        m_ReadyEncoder = nullptr;
    }
    for (uint32_t stages = m_StagesWithParameters; stages != 0; stages &= stages - 1)
    {
        const int stage = __builtin_ctz(stages);
        const dynamic_array<ConstantBufferParameter>& buffers = m_Parameters[stage]->GetConstantBuffers();
        if (!buffers.empty())
            m_ConstantRing.ReserveStage(stage, size_t(buffers[0].size));
    }
    m_ConstantRing.FinishReservation();
    for (uint32_t stages = m_StagesWithParameters; stages != 0; stages &= stages - 1)
    {
        const int stage = __builtin_ctz(stages);
        const uint8_t* values = parameterValues[stage];
        if (values == nullptr)
            continue;
        GpuProgramMetal* program = m_Programs[stage];
        // The prepared stream has no length of its own; its sections end
        // with terminators the reader stops at.
        const MetalStagePlan* plan = program->PlanFor(*m_Parameters[stage]);
        if (plan == nullptr || !plan->oneRun || !program->ApplyOneRunToNewBlock(this, *plan, values))
            program->ApplyValuesTo(this, *m_Parameters[stage], values, nullptr);
    }
    PlanBoundStages();
}

// Keeps the plans of the stages just bound and the block they reserved, when
// every stage with parameters has one.
void GfxDeviceMetal::PlanBoundStages()
{
    m_StagePlansValid = false;
    m_PlannedPairOfGroups = false;
    m_PlannedStageCount = 0;
    m_PlannedBuiltinCount = 0;
    for (uint32_t stages = m_StagesWithParameters; stages != 0; stages &= stages - 1)
    {
        const int stage = __builtin_ctz(stages);
        const MetalStagePlan* plan = m_Programs[stage]->PlanFor(*m_Parameters[stage]);
        if (plan == nullptr)
        {
            m_ReadyEncoder = nullptr; // it stands for planned stages
            return;
        }
        PlannedStageMetal& planned = m_PlannedStages[m_PlannedStageCount++];
        planned.parameters = m_Parameters[stage];
        planned.program = m_Programs[stage];
        planned.stage = int32_t(stage);
        planned.builtinMask = plan->builtinMask;
        static_assert(sizeof(planned.builtinOffsets) == sizeof(plan->builtinOffsets), "six matrices");
        std::memcpy(planned.builtinOffsets, plan->builtinOffsets, sizeof(planned.builtinOffsets));
        planned.builtinsInOrder = planned.builtinMask == 63u;
        for (uint32_t i = 1; i < 6; ++i)
            planned.builtinsInOrder =
                planned.builtinsInOrder && planned.builtinOffsets[i] == planned.builtinOffsets[0] + 64 * i;
        planned.oneRun = plan->oneRun;
        const MetalStagePlan::Copy run = plan->oneRun ? plan->copies[0] : MetalStagePlan::Copy{};
        planned.runOffset = run.offset;
        planned.runExpected = run.expected;
        planned.runCount = run.count;
        planned.runDestInBlock = uint32_t(m_ConstantRing.GetStageOffset(stage)) + run.dest;
        planned.valueBytes = plan->valueBytes;
        if (planned.builtinMask != 0)
            m_PlannedBuiltinStages[m_PlannedBuiltinCount++] = uint8_t(m_PlannedStageCount - 1);
    }
    m_PlannedPairOfRuns = m_PlannedStageCount == 2 && m_PlannedStages[0].stage == kShaderStageVertex &&
                          m_PlannedStages[1].stage == kShaderStageFragment && m_PlannedStages[0].oneRun &&
                          m_PlannedStages[1].oneRun;
    m_PlannedBuiltinsInOrder =
        m_PlannedBuiltinCount == 1 && m_PlannedStages[m_PlannedBuiltinStages[0]].builtinsInOrder;
    if (m_PlannedBuiltinsInOrder)
    {
        const PlannedStageMetal& planned = m_PlannedStages[m_PlannedBuiltinStages[0]];
        m_PlannedBuiltinStage = planned.stage;
        m_PlannedBuiltinOffset = planned.builtinOffsets[0];
    }
    m_PlannedCommonDraw = m_PlannedBuiltinsInOrder &&
                          m_StagesWithPrograms == ((1u << kShaderStageVertex) | (1u << kShaderStageFragment));
    // SetShaders checks the other stages of what it binds against empty
    // ones.
    bool groups = m_PlannedPairOfRuns;
    for (int stage = kShaderStageFragment + 1; stage < kShaderStageCount; ++stage)
        groups = groups && m_Programs[stage] == nullptr && m_Parameters[stage] == nullptr;
    for (uint32_t i = 0; i < 2 && groups; ++i)
    {
        const PlannedStageMetal& planned = m_PlannedStages[i];
        groups = planned.runCount != 0 && planned.runCount <= 16 && planned.runCount % 4 == 0;
        PlannedRunMetal& run = m_PlannedRuns[i];
        for (uint32_t k = 0; k < 4; ++k)
            run.lanes[k] = planned.runExpected + k;
        run.offset = planned.runOffset;
        run.destInBlock = planned.runDestInBlock;
        run.groups = planned.runCount / 4;
        run.valueBytes = planned.valueBytes;
    }
    m_PlannedEdits = GpuProgramParameters::GetEditCount();
    m_PlannedBlockSize = m_ConstantRing.GetBlockSize();
    std::memcpy(m_PlannedStageOffsets, m_ConstantRing.GetStageOffsets(), sizeof(m_PlannedStageOffsets));
    m_StagePlansValid = true;
    m_PlannedPairOfGroups = groups;
}

void GfxDeviceMetal::ApplyPropertySheetCopy(const ShaderPropertySheet& sheet)
{
    const ShaderPropertyLookup* lookup = GetPropertySheetLookup(sheet);
    if (lookup == nullptr)
        return;
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        dynamic_array<uint8_t> values(kMemTempAlloc);
        m_Parameters[stage]->PrepareSheetValues(*lookup, values);
        m_Programs[stage]->ApplyValuesTo(this, *m_Parameters[stage], values.data(),
                                         values.data() + values.size());
    }
}

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // What the base device does, inline: every draw of a moving object
    // comes through here.
#if TAVRO_KERNELS_SSE
    // The translation is read float by float: a caller moving an object
    // often stores one float of it just before, which a wide read of the
    // column would wait on. The column still goes in whole, so the draw's
    // wide reads of it do not wait either.
    const float* m = matrix.GetPtr();
    float* w = m_WorldMatrix.GetPtr();
    _mm_storeu_ps(w, _mm_loadu_ps(m));
    _mm_storeu_ps(w + 4, _mm_loadu_ps(m + 4));
    _mm_storeu_ps(w + 8, _mm_loadu_ps(m + 8));
    const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(m + 12), _mm_load_ss(m + 13));
    const __m128 zw = _mm_unpacklo_ps(_mm_load_ss(m + 14), _mm_load_ss(m + 15));
    _mm_storeu_ps(w + 12, _mm_movelh_ps(xy, zw));
#else
    m_WorldMatrix = matrix;
#endif
    m_WorldViewDirty = true;
    m_MatrixDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    m_MatrixDirty |= 3;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionPassedIn = matrix;
    GfxDevice::SetProjectionMatrix(matrix);
    m_BuiltinsValid &= ~1u;
    m_BuiltinsMoved &= ~1u;
    m_MovableBuiltins &= ~1u;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    return GfxDevice::GetWorldViewMatrix();
}

const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParams.matrices[kShaderMatProj];
}

namespace
{
__attribute__((always_inline)) inline void WriteTransposed(uint8_t* dest, const Matrix4x4f& m)
{
#if TAVRO_KERNELS_SSE
    __m128 c0 = _mm_loadu_ps(m.GetPtr()), c1 = _mm_loadu_ps(m.GetPtr() + 4);
    __m128 c2 = _mm_loadu_ps(m.GetPtr() + 8), c3 = _mm_loadu_ps(m.GetPtr() + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    float* out = reinterpret_cast<float*>(dest);
    _mm_storeu_ps(out, c0);
    _mm_storeu_ps(out + 4, c1);
    _mm_storeu_ps(out + 8, c2);
    _mm_storeu_ps(out + 12, c3);
#else
    float t[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            t[row * 4 + column] = m[column * 4 + row];
    std::memcpy(dest, t, sizeof(t));
#endif
}

// A 3 x 3 part this small has no inverse (the limit InvertMatrixAffine uses).
inline bool IsSingular(float det)
{
    return double(det * det) < 1e-25;
}

#if TAVRO_KERNELS_SSE
// Lane L of v in every lane: a shuffle of the integer unit, whose result
// goes to its own register, where the float one overwrites its source and
// so needs a copy of it first.
template <int L> __attribute__((always_inline)) inline __m128 Broadcast(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(L, L, L, L)));
}

// The affine inverse's last column from its first three (c0-c2, each ending
// in 0) and the translation column of the matrix inverted: minus the
// translation carried through the inverse, then the 1. It is all that
// changes when only the translation does.
__attribute__((always_inline)) inline __m128 InverseTranslationColumn(__m128 translation, __m128 c0,
                                                                      __m128 c1, __m128 c2)
{
    const __m128 t = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(Broadcast<0>(translation), c0), _mm_mul_ps(Broadcast<1>(translation), c1)),
        _mm_mul_ps(Broadcast<2>(translation), c2));
    // The last column's 1 goes in with the others: a float stored over the
    // column would stall the draw's read of it. The last lane cleared, one
    // exclusive or flips the signs of the first three (their negation, bit
    // for bit) and sets the 1.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_xor_ps(_mm_and_ps(t, xyz), _mm_set_ps(1.0f, -0.0f, -0.0f, -0.0f));
}

__attribute__((always_inline)) inline void StoreInverseTranslation(const float* m, __m128 c0, __m128 c1,
                                                                   __m128 c2, float* o)
{
    _mm_storeu_ps(o + 12, InverseTranslationColumn(_mm_loadu_ps(m + 12), c0, c1, c2));
}
#else
__attribute__((always_inline)) inline void StoreInverseTranslation(const float* m, float* o)
{
    const float tx = m[12], ty = m[13], tz = m[14];
    for (int row = 0; row < 3; ++row)
        o[12 + row] = -(tx * o[row] + ty * o[4 + row] + tz * o[8 + row]);
    o[15] = 1.0f;
}
#endif

// Only the translation of an inverted matrix moved: the inverse's first three
// columns stay, its last is worked out again, bit for bit as InvertAffine
// works it out. The caller knows the matrix is not singular.
__attribute__((always_inline)) inline void MoveInverseTranslation(const Matrix4x4f& in, Matrix4x4f& out)
{
    float* o = out.GetPtr();
#if TAVRO_KERNELS_SSE
    StoreInverseTranslation(in.GetPtr(), _mm_loadu_ps(o), _mm_loadu_ps(o + 4), _mm_loadu_ps(o + 8), o);
#else
    StoreInverseTranslation(in.GetPtr(), o);
#endif
}

// The affine inverse (the 3 x 3 part inverted, the translation carried
// through it), all zeros when the 3 x 3 part is singular: the inverse
// InvertMatrixAffine gives, with a plain determinant, in straight-line code
// for the inversion a moving object costs each draw. The inverse's rows are
// the cross products of the part's columns over the determinant, which it
// returns.
__attribute__((always_inline)) inline float InvertAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float* m = in.GetPtr(); // column-major: element (row, column) at column * 4 + row
    float* o = out.GetPtr();
#if TAVRO_KERNELS_SSE
    const __m128 a = _mm_loadu_ps(m), b = _mm_loadu_ps(m + 4), c = _mm_loadu_ps(m + 8);
    auto cross = [](__m128 u, __m128 v)
    {
        const __m128 uYZX = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 uZXY = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 1, 0, 2));
        const __m128 vYZX = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 vZXY = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
        return _mm_sub_ps(_mm_mul_ps(uYZX, vZXY), _mm_mul_ps(uZXY, vYZX));
    };
    __m128 r0 = cross(b, c), r1 = cross(c, a), r2 = cross(a, b);
    float products[4];
    _mm_storeu_ps(products, _mm_mul_ps(a, r0));
    const float det = products[0] + products[1] + products[2];
    if (IsSingular(det))
    {
        std::memset(o, 0, 64);
        return det;
    }
    const __m128 inv = _mm_set1_ps(1.0f / det);
    r0 = _mm_mul_ps(inv, r0);
    r1 = _mm_mul_ps(inv, r1);
    r2 = _mm_mul_ps(inv, r2);
    __m128 zero = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, zero); // rows into the output's columns, each ending in 0
    _mm_storeu_ps(o, r0);
    _mm_storeu_ps(o + 4, r1);
    _mm_storeu_ps(o + 8, r2);
    StoreInverseTranslation(m, r0, r1, r2, o);
    return det;
#else
    const float m00 = m[0], m10 = m[1], m20 = m[2];
    const float m01 = m[4], m11 = m[5], m21 = m[6];
    const float m02 = m[8], m12 = m[9], m22 = m[10];
    const float c00 = m11 * m22 - m21 * m12, c01 = m21 * m02 - m01 * m22, c02 = m01 * m12 - m11 * m02;
    const float det = m00 * c00 + m10 * c01 + m20 * c02;
    if (IsSingular(det))
    {
        std::memset(o, 0, 64);
        return det;
    }
    const float inv = 1.0f / det;
    const float r00 = inv * c00, r01 = inv * c01, r02 = inv * c02;
    const float r10 = inv * (m20 * m12 - m10 * m22), r11 = inv * (m00 * m22 - m20 * m02),
                r12 = inv * (m10 * m02 - m00 * m12);
    const float r20 = inv * (m10 * m21 - m20 * m11), r21 = inv * (m20 * m01 - m00 * m21),
                r22 = inv * (m00 * m11 - m10 * m01);
    const float columns[12] = {r00, r10, r20, 0.0f, r01, r11, r21, 0.0f, r02, r12, r22, 0.0f};
    std::memcpy(o, columns, sizeof(columns));
    StoreInverseTranslation(m, o);
    return det;
#endif
}

#if TAVRO_KERNELS_SSE
// The first three terms of column c of a * b, (a0 * c0 + a1 * c1) + a2 * c2
// per lane: the full column adds a3 * c3 last, in the order
// MultiplyMatrices4x4 sums.
__attribute__((always_inline)) inline __m128 ColumnFirstTerms(const float* am, __m128 c)
{
    __m128 r = _mm_mul_ps(_mm_loadu_ps(am), Broadcast<0>(c));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(am + 4), Broadcast<1>(c)));
    return _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(am + 8), Broadcast<2>(c)));
}
#endif

// Column j of a * b, summed per lane in the order MultiplyMatrices4x4 sums
// (((a0 * b0j + a1 * b1j) + a2 * b2j) + a3 * b3j), so its bits are those of
// the whole product's column; a draw whose object only moved works out the
// last column alone. The first three terms are kept apart (`FirstTerms`) for
// a product whose left factor's last column is all that moves.
__attribute__((always_inline)) inline void MultiplyColumn(const Matrix4x4f& a, const Matrix4x4f& b, int j,
                                                          Matrix4x4f& out)
{
    const float* am = a.GetPtr();
    const float* bc = b.GetPtr() + 4 * j;
    float* oc = out.GetPtr() + 4 * j;
#if TAVRO_KERNELS_SSE
    const __m128 c = _mm_loadu_ps(bc);
    const __m128 r = _mm_add_ps(ColumnFirstTerms(am, c), _mm_mul_ps(_mm_loadu_ps(am + 12), Broadcast<3>(c)));
    _mm_storeu_ps(oc, r);
#else
    for (int row = 0; row < 4; ++row)
        oc[row] = am[row] * bc[0] + am[4 + row] * bc[1] + am[8 + row] * bc[2] + am[12 + row] * bc[3];
#endif
}

// out = a * b, column by column (the loop's own counting is a fifth of the
// work); inline, as a moving object's draw makes three of them.
__attribute__((always_inline)) inline void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyColumn(a, b, 0, out);
    MultiplyColumn(a, b, 1, out);
    MultiplyColumn(a, b, 2, out);
    MultiplyColumn(a, b, 3, out);
}

// The first three terms of every column of a * b: what stays of the product
// while only a's last column moves.
__attribute__((always_inline)) inline void MultiplyFirstTerms(const Matrix4x4f& a, const Matrix4x4f& b,
                                                              Matrix4x4f& terms)
{
    const float* am = a.GetPtr();
    for (int j = 0; j < 4; ++j)
    {
        const float* bc = b.GetPtr() + 4 * j;
        float* oc = terms.GetPtr() + 4 * j;
#if TAVRO_KERNELS_SSE
        _mm_storeu_ps(oc, ColumnFirstTerms(am, _mm_loadu_ps(bc)));
#else
        for (int row = 0; row < 4; ++row)
            oc[row] = am[row] * bc[0] + am[4 + row] * bc[1] + am[8 + row] * bc[2];
#endif
    }
}

// a * b from the first terms of its columns and a's last column: the bits of
// Multiply (a, b).
__attribute__((always_inline)) inline void MultiplyLastTerm(const Matrix4x4f& terms, const Matrix4x4f& a,
                                                            const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* a3 = a.GetPtr() + 12;
    for (int j = 0; j < 4; ++j)
    {
        const float* tc = terms.GetPtr() + 4 * j;
        float* oc = out.GetPtr() + 4 * j;
        const float b3 = b.GetPtr()[4 * j + 3];
#if TAVRO_KERNELS_SSE
        _mm_storeu_ps(oc, _mm_add_ps(_mm_loadu_ps(tc), _mm_mul_ps(_mm_loadu_ps(a3), _mm_set1_ps(b3))));
#else
        for (int row = 0; row < 4; ++row)
            oc[row] = tc[row] + a3[row] * b3;
#endif
    }
}

// Whether two matrices share their first three columns bit for bit: then
// everything worked out from those columns alone still holds.
__attribute__((always_inline)) inline bool SameFirstColumns(const Matrix4x4f& a, const Matrix4x4f& b)
{
#if TAVRO_KERNELS_SSE
    const float* am = a.GetPtr();
    const float* bm = b.GetPtr();
    const __m128i d0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(am)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bm)));
    const __m128i d1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(am + 4)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bm + 4)));
    const __m128i d2 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(am + 8)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bm + 8)));
    const __m128i any = _mm_or_si128(_mm_or_si128(d0, d1), d2);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(a.GetPtr(), b.GetPtr(), 48) == 0;
#endif
}
} // namespace

// Each built-in matrix is computed when a draw first needs it after the
// world, view or projection changed, so draws that share them share the
// inversions too. When only the world's translation moved since the last
// computation (the first three columns are the same bits), only the
// matrices' parts that depend on it are worked out again: the last columns
// of the model-view, its product with the projection and the world's
// inverse, and the last term of the model-view's inverse; the rest keeps
// its bits, so the result is the full computation's.
void GfxDeviceMetal::WriteBuiltinMatrices(uint32_t mask, const uint32_t* offsets, uint8_t* constants)
{
#if TAVRO_KERNELS_SSE
    // Draw after draw of a moving object: every matrix asked for was worked
    // out for a world with these first three columns, the world inverts and
    // the model-view's inverse is the product. Then the last columns are
    // worked out in registers and every matrix goes out from there, with the
    // bits of the steps below.
    // Only the product, the world's inverse and the model-view's are kept
    // (bits 0, 3 and 5); the last needs the world's inverse.
    const uint32_t needed = (mask & 41u) | ((mask & 32u) != 0 ? 8u : 0u);
    if (m_MatrixDirty == 1 && (needed & ~m_MovableBuiltins) == 0 &&
        SameFirstColumns(m_WorldMatrix, m_WorldColumns))
    {
        WriteMovedBuiltins(mask, needed, offsets, constants);
        return;
    }
#endif
    WriteBuiltinMatricesAfresh(mask, offsets, constants);
}

void GfxDeviceMetal::WriteBuiltinMatricesInOrder(uint8_t* constants)
{
    // The steps of WriteBuiltinMatrices with the mask and offsets known.
    static constexpr uint32_t kInOrder[6] = {0, 64, 128, 192, 256, 320};
#if TAVRO_KERNELS_SSE
    if (m_MatrixDirty == 1 && (41u & ~m_MovableBuiltins) == 0 &&
        SameFirstColumns(m_WorldMatrix, m_WorldColumns))
    {
        WriteMovedBuiltins(63u, 41u, kInOrder, constants);
        return;
    }
#endif
    WriteBuiltinMatricesAfresh(63u, kInOrder, constants);
}

void GfxDeviceMetal::WriteBuiltinMatricesAfresh(uint32_t mask, const uint32_t* offsets, uint8_t* constants)
{
    if ((m_MatrixDirty & 3) != 0)
    {
        if (m_MatrixDirty == 1 && m_WorldColumnsKnown && SameFirstColumns(m_WorldMatrix, m_WorldColumns))
        {
            MultiplyColumn(m_ViewMatrix, m_WorldMatrix, 3, m_WorldViewMatrix);
            m_BuiltinsMoved |= m_BuiltinsValid;
        }
        else
        {
            Multiply(m_ViewMatrix, m_WorldMatrix, m_WorldViewMatrix);
            if ((m_MatrixDirty & 2) != 0)
                m_ViewInverseValid = false;
            m_WorldColumns = m_WorldMatrix;
            m_WorldColumnsKnown = true;
            m_BuiltinsMoved = 0;
        }
        m_WorldViewDirty = false;
        m_MatrixDirty = 0;
        m_BuiltinsValid = 0;
    }
    if ((mask & 1u) != 0)
    {
        if ((m_BuiltinsValid & 1u) == 0)
        {
            const Matrix4x4f& projection = m_BuiltinParams.matrices[kShaderMatProj];
            if ((m_BuiltinsMoved & 1u) != 0)
                MultiplyColumn(projection, m_WorldViewMatrix, 3, m_Builtins[0]);
            else
                Multiply(projection, m_WorldViewMatrix, m_Builtins[0]);
            m_BuiltinsValid |= 1u;
        }
        std::memcpy(constants + offsets[0], m_Builtins[0].GetPtr(), 64);
    }
    if ((mask & 2u) != 0)
        std::memcpy(constants + offsets[1], m_WorldViewMatrix.GetPtr(), 64);
    if ((mask & 4u) != 0)
        std::memcpy(constants + offsets[2], m_WorldMatrix.GetPtr(), 64);
    // The world's inverse, all zeros when singular (and then while it only
    // moves).
    auto worldInverse = [&]() __attribute__((always_inline))
    {
        if ((m_BuiltinsValid & 8u) != 0)
            return;
        if ((m_BuiltinsMoved & 8u) == 0)
        {
            m_WorldDeterminant = InvertAffine(m_WorldMatrix, m_Builtins[3]);
            m_WorldSingular = IsSingular(m_WorldDeterminant);
        }
        else if (!m_WorldSingular)
            MoveInverseTranslation(m_WorldMatrix, m_Builtins[3]);
        m_BuiltinsValid |= 8u;
    };
    if ((mask & 8u) != 0)
    {
        worldInverse();
        std::memcpy(constants + offsets[3], m_Builtins[3].GetPtr(), 64);
    }
    if ((mask & 16u) != 0)
        WriteTransposed(constants + offsets[4], m_WorldViewMatrix);
    if ((mask & 32u) != 0)
    {
        if ((m_BuiltinsValid & 32u) == 0)
        {
            // The model-view's inverse is the world's inverse times the
            // view's, kept while the view stays: a product in place of a
            // second inversion. Its determinant is theirs multiplied, so the
            // model-view is singular exactly when that is too small; when
            // only one of the two is, the model-view is inverted itself.
            worldInverse();
            if (!m_ViewInverseValid)
            {
                m_ViewDeterminant = InvertAffine(m_ViewMatrix, m_ViewInverse);
                m_ViewInverseValid = true;
            }
            // While the world only moves, the determinants stay and so does
            // the way the inverse was found.
            const bool moved = (m_BuiltinsMoved & 32u) != 0;
            if (moved && m_ModelViewInverseKind == kModelViewInverseProduct)
                MultiplyLastTerm(m_InverseFirstTerms, m_Builtins[3], m_ViewInverse, m_Builtins[5]);
            else if (moved && m_ModelViewInverseKind == kModelViewInverseZero)
            {
            }
            else if (IsSingular(m_WorldDeterminant * m_ViewDeterminant))
            {
                std::memset(m_Builtins[5].GetPtr(), 0, 64);
                m_ModelViewInverseKind = kModelViewInverseZero;
            }
            else if (IsSingular(m_WorldDeterminant) || IsSingular(m_ViewDeterminant))
            {
                InvertAffine(m_WorldViewMatrix, m_Builtins[5]);
                m_ModelViewInverseKind = kModelViewInverseOwn;
            }
            else
            {
                // Only the world inverse's last column moves with the
                // world's translation: the first three terms of each column
                // stay.
                MultiplyFirstTerms(m_Builtins[3], m_ViewInverse, m_InverseFirstTerms);
                MultiplyLastTerm(m_InverseFirstTerms, m_Builtins[3], m_ViewInverse, m_Builtins[5]);
                m_ModelViewInverseKind = kModelViewInverseProduct;
                // What a moving world's draw writes the transpose from.
                m_InverseFirstTermsTransposed = m_InverseFirstTerms;
                m_InverseFirstTermsTransposed.Transpose();
                const float* viewInverse = m_ViewInverse.GetPtr();
                for (int j = 0; j < 4; ++j)
                    m_InverseLastFactors[j] = viewInverse[4 * j + 3];
            }
            m_BuiltinsValid |= 32u;
        }
        WriteTransposed(constants + offsets[5], m_Builtins[5]);
    }
    // What a moving world's draw can take as it stands: the kept matrices
    // worked out for these first columns, the world's inverse while the
    // world inverts, the model-view's while it is the product.
    uint32_t movable = m_WorldColumnsKnown ? (m_BuiltinsValid | m_BuiltinsMoved) & 41u : 0u;
    if (m_WorldSingular)
        movable &= ~40u;
    if (m_ModelViewInverseKind != kModelViewInverseProduct)
        movable &= ~32u;
    m_MovableBuiltins = movable;
}

#if TAVRO_KERNELS_SSE
namespace
{
__attribute__((always_inline)) inline void StoreColumns(uint8_t* dest, __m128 c0, __m128 c1, __m128 c2,
                                                        __m128 c3)
{
    float* out = reinterpret_cast<float*>(dest);
    _mm_storeu_ps(out, c0);
    _mm_storeu_ps(out + 4, c1);
    _mm_storeu_ps(out + 8, c2);
    _mm_storeu_ps(out + 12, c3);
}
} // namespace

// The world moved since the kept matrices of `needed` were last worked out, and
// nothing else changed: the last column of the model-view, of its product
// with the projection and of the world's inverse, and the model-view's
// inverse from its kept first terms, each as the general steps work it out;
// the kept matrices take them too.
void GfxDeviceMetal::WriteMovedBuiltins(uint32_t mask, uint32_t needed, const uint32_t* offsets,
                                        uint8_t* constants)
{
    const float* w = m_WorldMatrix.GetPtr();
    const float* v = m_ViewMatrix.GetPtr();
    float* mv = m_WorldViewMatrix.GetPtr();
    // Read before anything is stored: the constants may be anywhere, so the
    // world's columns would be read again after each store.
    const __m128 w0 = _mm_loadu_ps(w), w1 = _mm_loadu_ps(w + 4), w2 = _mm_loadu_ps(w + 8);
    const __m128 w3 = _mm_loadu_ps(w + 12);
    const __m128 mv3 =
        _mm_add_ps(ColumnFirstTerms(v, w3), _mm_mul_ps(_mm_loadu_ps(v + 12), Broadcast<3>(w3)));
    _mm_storeu_ps(mv + 12, mv3);
    m_WorldViewDirty = false;
    m_MatrixDirty = 0;
    m_BuiltinsMoved |= m_BuiltinsValid;
    uint32_t valid = 0;
    const __m128 mv0 = _mm_loadu_ps(mv), mv1 = _mm_loadu_ps(mv + 4), mv2 = _mm_loadu_ps(mv + 8);
    if ((mask & 1u) != 0)
    {
        const float* p = m_BuiltinParams.matrices[kShaderMatProj].GetPtr();
        float* mvp = m_Builtins[0].GetPtr();
        const __m128 mvp3 =
            _mm_add_ps(ColumnFirstTerms(p, mv3), _mm_mul_ps(_mm_loadu_ps(p + 12), Broadcast<3>(mv3)));
        _mm_storeu_ps(mvp + 12, mvp3);
        StoreColumns(constants + offsets[0], _mm_loadu_ps(mvp), _mm_loadu_ps(mvp + 4), _mm_loadu_ps(mvp + 8),
                     mvp3);
        valid |= 1u;
    }
    if ((mask & 2u) != 0)
        StoreColumns(constants + offsets[1], mv0, mv1, mv2, mv3);
    if ((mask & 4u) != 0)
        StoreColumns(constants + offsets[2], w0, w1, w2, w3);
    __m128 winv3 = _mm_setzero_ps();
    if ((needed & 8u) != 0)
    {
        float* winv = m_Builtins[3].GetPtr();
        const __m128 c0 = _mm_loadu_ps(winv), c1 = _mm_loadu_ps(winv + 4), c2 = _mm_loadu_ps(winv + 8);
        winv3 = InverseTranslationColumn(w3, c0, c1, c2);
        _mm_storeu_ps(winv + 12, winv3);
        if ((mask & 8u) != 0)
            StoreColumns(constants + offsets[3], c0, c1, c2, winv3);
        valid |= 8u;
    }
    if ((mask & 16u) != 0)
    {
        __m128 c0 = mv0, c1 = mv1, c2 = mv2, c3 = mv3;
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        StoreColumns(constants + offsets[4], c0, c1, c2, c3);
    }
    if ((mask & 32u) != 0)
    {
        // Written transposed straight away: column i of the transpose is the
        // first terms' row i plus the world inverse's translation i times
        // the view inverse's last row, element by element as the product
        // sums. The kept inverse is left to be worked out from its first
        // terms when asked (it stays among the moved).
        const float* terms = m_InverseFirstTermsTransposed.GetPtr();
        const __m128 factors = _mm_loadu_ps(m_InverseLastFactors);
        auto column = [&](const float* row, __m128 translation)
        { return _mm_add_ps(_mm_loadu_ps(row), _mm_mul_ps(translation, factors)); };
        StoreColumns(constants + offsets[5], column(terms, Broadcast<0>(winv3)),
                     column(terms + 4, Broadcast<1>(winv3)), column(terms + 8, Broadcast<2>(winv3)),
                     column(terms + 12, Broadcast<3>(winv3)));
    }
    m_BuiltinsValid = valid;
}
#endif
