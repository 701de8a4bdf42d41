/*
 * Picks, for one pass stage, the compiled variant that best fits a requested keyword set and
 * readies its device program. A request goes first to a hash table of earlier answers; on a miss
 * the variants are scored, the winner's device program is created and the answer is stored. A
 * variant the device refuses has its keyword set put on an exclusion list, which later scoring
 * skips. The stage owns its variants while the table holds plain pointers to them, so the table
 * has to be emptied before variants are removed.
 */
#include "runtime/shaders/tintforge/Program.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"

namespace Tintforge
{
namespace
{
// A power of two, since the table turns a hash into an index by masking with the bucket count
// minus one.
constexpr size_t kMinimumBuckets = 32;
// One unrequested keyword cancels sixteen matched ones. For a request of A and B, a variant with A
// scores 1, one with no keywords scores 0 and one with A, B and C scores 2 - 16 = -14, so A wins.
constexpr int kUnrequestedKeywordPenalty = 16;

int PopCount(uint64_t a, uint64_t b)
{
    return __builtin_popcountll(a) + __builtin_popcountll(b);
}

bool HasShadowKeyword(const ShaderKeywordSet& set)
{
    return set.IsEnabled(kKeywordShadowsDepth) || set.IsEnabled(kKeywordShadowsScreen) ||
           set.IsEnabled(kKeywordShadowsCube);
}
} // namespace

bool IsNullGfxDevice()
{
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    return device == nullptr || device->GetRenderer() == kGfxRendererNull;
}

bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& entry : sets)
        if (entry == set)
            return true;
    return false;
}

void DestroySubProgram(SubProgram* subProgram)
{
    TavroDelete(subProgram, kMemShader);
}

// --- SubProgram ---

SubProgram::SubProgram(int32_t type, const uint8_t* bytes, size_t codeSize, dynamic_array<int32_t>* used)
    : parameters(TavroNew<GpuProgramParameters>(kMemShader)), programType(type), code(kMemShader),
      usedProperties(used)
{
    if (bytes != nullptr && codeSize != 0)
        code.assign(bytes, bytes + codeSize);
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
    TavroDelete(parameters, kMemShader);
}

void SubProgram::CreateGpuProgram()
{
    if (gpuProgram != nullptr)
        return;
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    GpuProgramCreateOutput output;
    output.usedPropertyNames = usedProperties;
    output.shaderName = shaderName.c_str();
    gpuProgram = device->CreateGpuProgram(programType, code.data(), size_t(code.size()), output);
    if (gpuProgram != nullptr && gpuProgram->IsSupported())
        device->SetGpuProgramName(gpuProgram, shaderName.c_str());
    // A parameter block from the device replaces the one made in the constructor. The comparison
    // keeps a block that is already held from being deleted and then used.
    if (output.parameters != nullptr && output.parameters != parameters)
    {
        TavroDelete(parameters, kMemShader);
        parameters = output.parameters;
        output.parameters = nullptr;
    }
    if (output.channelBindings != nullptr)
    {
        channels = *output.channelBindings;
        hasChannels = true;
    }
    // Comes after the name has gone to the device, because both buffers are emptied here. If
    // creation returned null they are kept, so a later call can try again with the same code.
    if (gpuProgram != nullptr)
    {
        code.clear_dealloc();
        EngineString().swap(shaderName);
    }
}

void SubProgram::ReleaseGpuProgram()
{
    if (gpuProgram == nullptr)
        return;
    // Without a current device the pointer is dropped with no destroy call.
    if (GfxDevice* device = CurrentGfxDeviceUnchecked())
        device->DestroyGpuProgram(gpuProgram);
    gpuProgram = nullptr;
}

bool SubProgram::HasSupportedGpuProgram() const
{
    return gpuProgram != nullptr && gpuProgram->IsSupported();
}

// --- VariantCache ---

VariantCache::VariantCache()
{
    Allocate(kMinimumBuckets);
}

VariantCache::~VariantCache()
{
    TAVRO_FREE(kMemShader, m_Buckets);
}

// Mixes just the first word, so sets that differ only in the second start at the same bucket and
// are told apart by the key comparison while probing.
uint64_t VariantCache::Hash(const ShaderKeywordSet& key)
{
    uint64_t k = key.words[0];
    uint64_t h = k + (k << 12) + 0x7ED55D16u;
    h = h ^ (h >> 19) ^ 0xC761C23Cu;
    h = h + (h << 5) + 0x165667B1u;
    return h;
}

// This pattern marks a free bucket. A request equal to it is not cached, so it is scored afresh
// each time.
bool VariantCache::IsEmpty(const ShaderKeywordSet& key)
{
    return key.words[0] == ~uint64_t(0) && key.words[1] == 0;
}

// Overwrites the bucket pointer without freeing the old block, so callers free it or keep hold of
// it first. The memory is raw, so each key has to be given the free marker by hand.
void VariantCache::Allocate(size_t bucketCount)
{
    m_Buckets = static_cast<Bucket*>(TAVRO_MALLOC(kMemShader, sizeof(Bucket) * bucketCount));
    m_BucketCount = bucketCount;
    m_Size = 0;
    for (size_t i = 0; i < bucketCount; ++i)
    {
        m_Buckets[i].key.words[0] = ~uint64_t(0);
        m_Buckets[i].key.words[1] = 0;
        m_Buckets[i].value = nullptr;
    }
}

bool VariantCache::Find(const ShaderKeywordSet& key, SubProgram*& value) const
{
    // The empty marker itself can never be stored.
    if (IsEmpty(key))
        return false;
    size_t mask = m_BucketCount - 1;
    size_t index = size_t(Hash(key)) & mask;
    // The step grows by one, giving offsets 0, 1, 3, 6; in a power-of-two table these reach every
    // bucket within m_BucketCount probes. Single entries are never removed, so a free bucket
    // proves the key is absent.
    for (size_t probe = 1; probe <= m_BucketCount; ++probe)
    {
        const Bucket& bucket = m_Buckets[index];
        if (IsEmpty(bucket.key))
            return false;
        if (bucket.key == key)
        {
            value = bucket.value;
            return true;
        }
        index = (index + probe) & mask;
    }
    return false;
}

void VariantCache::Grow()
{
    Bucket* old = m_Buckets;
    size_t oldCount = m_BucketCount;
    size_t count = m_BucketCount * 2;
    while ((m_Size + 1) * 2 > count)
        count *= 2;
    // Sets the size to zero; the reinsertion below counts the entries again.
    Allocate(count);
    for (size_t i = 0; i < oldCount; ++i)
        if (!IsEmpty(old[i].key))
            Insert(old[i].key, old[i].value);
    TAVRO_FREE(kMemShader, old);
}

void VariantCache::Insert(const ShaderKeywordSet& key, SubProgram* value)
{
    if (IsEmpty(key))
        return;
    // Keeps the table at most half full: with 32 buckets and 16 entries, the next insert gives 34
    // > 32 and doubles it. The probe loop below has no bound and relies on a free bucket being
    // there.
    if ((m_Size + 1) * 2 > m_BucketCount)
        Grow();
    size_t mask = m_BucketCount - 1;
    size_t index = size_t(Hash(key)) & mask;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (IsEmpty(bucket.key))
        {
            bucket.key = key;
            bucket.value = value;
            ++m_Size;
            return;
        }
        if (bucket.key == key)
        {
            bucket.value = value;
            return;
        }
        index = (index + probe) & mask;
    }
}

void VariantCache::Clear()
{
    TAVRO_FREE(kMemShader, m_Buckets);
    Allocate(kMinimumBuckets);
}

// --- Program ---

Program::Program(int variantCount, int stageNumber)
    : subPrograms(kMemDynamicArray), subProgramKeywords(kMemDynamicArray), stage(stageNumber),
      excludedKeywordSets(kMemDynamicArray)
{
    if (variantCount > 0)
    {
        subPrograms.reserve(uint64_t(variantCount));
        subProgramKeywords.reserve(uint64_t(variantCount));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : subPrograms)
        DestroySubProgram(subProgram);
}

void Program::Release(Program* program)
{
    if (program != nullptr)
        ThreadSharedObject::Release(program, kMemShader);
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    isLoaded = true;
    // A variant without a device program is accepted, since its support is unknown until
    // GetSubProgram creates one.
    if (subProgram->gpuProgram == nullptr || subProgram->gpuProgram->IsSupported() || IsNullGfxDevice())
    {
        // Index i means the same variant in both arrays, so they must grow and shrink together.
        subPrograms.push_back(subProgram);
        subProgramKeywords.push_back(subProgram->keywords);
        if (HasShadowKeyword(subProgram->keywords))
            hasShadowVariants = true;
        return;
    }
    ExcludeKeywordSet(subProgram->keywords);
    DestroySubProgram(subProgram);
}

int Program::FindBestSubProgram(const ShaderKeywordSet& requested, const ShaderKeywordSet* variants,
                                int count, const dynamic_array<ShaderKeywordSet>& excluded)
{
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < count; ++i)
    {
        const ShaderKeywordSet& k = variants[i];
        if (ContainsKeywordSet(excluded, k))
            continue;
        int matched = PopCount(k.words[0] & requested.words[0], k.words[1] & requested.words[1]);
        int unrequested = PopCount(k.words[0] & ~requested.words[0], k.words[1] & ~requested.words[1]);
        int score = matched - kUnrequestedKeywordPenalty * unrequested;
        // The test for -1 admits the first candidate whatever its score; a lone variant at -16
        // would otherwise lose to the initial 0.
        if (best == -1 || score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

void Program::ExcludeKeywordSet(const ShaderKeywordSet& set)
{
    if (!ContainsKeywordSet(excludedKeywordSets, set))
        excludedKeywordSets.push_back(set);
}

SubProgram* Program::GetSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& used, int& status)
{
    status = kSubProgramStatusNormal;
    used = requested;
    if (gpuProgramID == -1 && subPrograms.empty())
        return nullptr;
    SubProgram* cached = nullptr;
    // A cached null is also a hit, and `used` then stays equal to the request.
    if (variantCache.Find(requested, cached))
    {
        if (cached != nullptr)
            used = cached->keywords;
        return cached;
    }
    int index = FindBestSubProgram(requested, subProgramKeywords.data(), int(subProgramKeywords.size()),
                                   excludedKeywordSets);
    SubProgram* result = nullptr;
    if (index >= 0)
    {
        result = subPrograms[index];
        used = result->keywords;
        result->CreateGpuProgram();
        if (!result->HasSupportedGpuProgram() && !IsNullGfxDevice())
        {
            // Returns before the insert, so the failed variant is not cached and the next call
            // scores without it. The returned pointer is not null here, so callers have to check
            // the status.
            ExcludeKeywordSet(requested);
            ExcludeKeywordSet(result->keywords);
            isLoaded = true;
            status = kSubProgramStatusRetry;
            return result;
        }
    }
    variantCache.Insert(requested, result);
    return result;
}

void Program::RemoveSubProgramsWithKeywords(const dynamic_array<ShaderKeywordSet>& sets)
{
    variantCache.Clear();
    for (const ShaderKeywordSet& set : sets)
    {
        for (uint64_t i = 0; i < subPrograms.size();)
        {
            if (!(subProgramKeywords[i] == set))
            {
                ++i;
                continue;
            }
            // The last entry fills the gap and i stays put, so the moved entry is tested too:
            // removing index 1 of 4 brings entry 3 to index 1. This changes the variant order,
            // which decides ties in scoring.
            DestroySubProgram(subPrograms[i]);
            subPrograms[i] = subPrograms.back();
            subProgramKeywords[i] = subProgramKeywords.back();
            subPrograms.pop_back();
            subProgramKeywords.pop_back();
        }
    }
}
} // namespace Tintforge
