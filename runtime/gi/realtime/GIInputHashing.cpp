/*
 * Boils the realtime GI inputs down to 128-bit hashes, so that a change shows as two unequal
 * hashes. The hashes are built with HashChain, whose result depends on the order and size of the
 * pieces, so moving or merging Add calls changes it. The material hash feeds the skybox hash,
 * which feeds the environment hash when a skybox lights the scene; the light hash stands by
 * itself. Ambient colours, sun and intensity are read from the current render settings on each
 * call, and nothing is cached here.
 */
#include "runtime/gi/realtime/GIInputHashing.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/utility/SpookyHash.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"

namespace
{
constexpr uint32_t kEnvironmentSalt = 0x0C02C18Au;

// A hash chain: each piece is hashed with the previous result as its seeds.
struct HashChain
{
    uint64_t words[2] = {0, 0};

    HashChain() = default;
    // Carries on from an earlier hash: its 16 bytes become the two seeds, so the new result
    // depends on all that went into the old one.
    explicit HashChain(const Hash128& seed) { std::memcpy(words, seed.bytes, 16); }
    // The words go in as seeds and are overwritten with the result, which is why adding A then B
    // differs from adding B then A.
    HashChain& Add(const void* data, size_t length)
    {
        ComputeSpookyHash128(data, length, &words[0], &words[1]);
        return *this;
    }
    // For an array argument T is the whole array, so an int32_t[3] adds 12 bytes. A pointer passed
    // here would add its own address bytes; pointed-to data has to go through the overload that
    // takes a length.
    template <class T> HashChain& Add(const T& value) { return Add(&value, sizeof(T)); }
    Hash128 Result() const
    {
        Hash128 hash;
        std::memcpy(hash.bytes, words, 16);
        return hash;
    }
};

// Works in steps of a thousandth: 0.0004 becomes 0.9 and is cut to 0, while 0.0006 becomes 1.1 and
// is cut to 1. The cast cuts toward zero, so -0.0006 becomes -0.1 and also ends as 0.
int32_t Quantize(float v)
{
    return int32_t(v * 1000.0f + 0.5f);
}

int32_t LinearFlag()
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear ? 1 : 0;
}

// Without render settings every colour reads black.
enum class AmbientColour
{
    kSky,
    kEquator,
    kGround,
};

void Ambient(AmbientColour which, bool linear, float out[4])
{
    const RenderSettings* settings = GetRenderSettings();
    if (!settings)
    {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    const ColorRGBAf& colour = which == AmbientColour::kSky       ? settings->m_AmbientSkyColor
                               : which == AmbientColour::kEquator ? settings->m_AmbientEquatorColor
                                                                  : settings->m_AmbientGroundColor;
    // The intensity is applied before the conversion to linear, and the order matters as the curve
    // is not straight: 0.5 at intensity 2 gives 1.0, which stays 1.0, whereas converting first
    // would give about 0.43. Alpha is scaled but not converted.
    const float intensity = settings->m_AmbientIntensity;
    const float channels[3] = {colour.r * intensity, colour.g * intensity, colour.b * intensity};
    for (int c = 0; c < 3; ++c)
        out[c] = linear ? GammaToLinearSpace(channels[c]) : channels[c];
    out[3] = colour.a * intensity;
}

// A strict order over the hashes as two 64-bit words, the second deciding only when the first are
// equal. It serves to sort; the order itself has no meaning.
bool HashLess(const Hash128& a, const Hash128& b)
{
    uint64_t x[2], y[2];
    std::memcpy(x, a.bytes, 16);
    std::memcpy(y, b.bytes, 16);
    return x[0] != y[0] ? x[0] < y[0] : x[1] < y[1];
}

// Hashes the property's name text, not its number. The result seeds the chain of the property's
// value, so equal values under two names give different entries. A null name adds zero bytes.
Hash128 NamedEntry(int32_t name)
{
    const char* text = FastPropertyName::GetName(name);
    HashChain chain;
    chain.Add(text, text ? std::strlen(text) : 0);
    return chain.Result();
}

// The sun's direction: (0, 0, -1) turned by the sun's rotation, or as it is
// without a sun. The record's direction is the light's forward axis.
void SunDirection(float d[3])
{
    d[0] = 0.0f;
    d[1] = 0.0f;
    d[2] = -1.0f;
    const RenderSettings* settings = GetRenderSettings();
    const LightNode* sun = settings ? settings->GetSun() : nullptr;
    // A light without a record counts as no sun. A light facing (0, 0, 1) gives (0, 0, -1), the
    // same as the default.
    if (sun && sun->record)
    {
        d[0] = -sun->record->direction.x;
        d[1] = -sun->record->direction.y;
        d[2] = -sun->record->direction.z;
    }
}
} // namespace

void GetAmbientSkyColorLinear(float out[4])
{
    Ambient(AmbientColour::kSky, true, out);
}
void GetAmbientEquatorColorLinear(float out[4])
{
    Ambient(AmbientColour::kEquator, true, out);
}
void GetAmbientGroundColorLinear(float out[4])
{
    Ambient(AmbientColour::kGround, true, out);
}
void GetAmbientSkyColorScaled(float out[4])
{
    Ambient(AmbientColour::kSky, false, out);
}
void GetAmbientEquatorColorScaled(float out[4])
{
    Ambient(AmbientColour::kEquator, false, out);
}
void GetAmbientGroundColorScaled(float out[4])
{
    Ambient(AmbientColour::kGround, false, out);
}

Hash128 HashQuantizedVector3(const float v[3])
{
    const int32_t q[3] = {Quantize(v[0]), Quantize(v[1]), Quantize(v[2])};
    return HashChain().Add(q).Result();
}

Hash128 HashQuantizedMatrix(const Matrix4x4f& matrix)
{
    int32_t q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = Quantize(matrix.m_Data[i]);
    return HashChain().Add(q).Result();
}

Hash128 ComputeMaterialHash(const Material* material)
{
    if (!material)
        return Hash128();
    const TavroPropertySheet& properties = material->GetSavedProperties();
    // One hash per saved property, gathered first and sorted before they are joined.
    dynamic_array<Hash128> entries(kMemTempAlloc);
    for (const auto& entry : properties.m_TexEnvs)
    {
        HashChain chain(NamedEntry(entry.first));
        chain.Add(entry.second.m_Scale).Add(entry.second.m_Offset);
        // The texture itself counts too, so that a swapped texture (a new
        // skybox face, say) is seen as a change.
        const int32_t texture = entry.second.m_Texture.GetInstanceID();
        // The instance ID stands for the texture, so new pixels in the same texture object leave
        // this hash as it was.
        chain.Add(texture);
        entries.push_back(chain.Result());
    }
    for (const auto& entry : properties.m_Floats)
        entries.push_back(HashChain(NamedEntry(entry.first)).Add(entry.second).Result());
    for (const auto& entry : properties.m_Colors)
    {
        const float colour[4] = {entry.second.r, entry.second.g, entry.second.b, entry.second.a};
        entries.push_back(HashChain(NamedEntry(entry.first)).Add(colour).Result());
    }
    // The next link reads all entries as one block, so without the sort the same properties stored
    // in another order would give another hash.
    std::sort(entries.begin(), entries.end(), &HashLess);
    HashChain chain;
    chain.Add(entries.data(), size_t(entries.size()) * 16);
    const uint32_t flags = material->GetLightmapFlags();
    chain.Add(flags);
    const EngineString& keywords = material->GetShaderKeywords();
    chain.Add(keywords.data(), keywords.size());
    return chain.Result();
}

Hash128 ComputeSkyboxHash()
{
    const RenderSettings* settings = GetRenderSettings();
    if (!settings)
        return Hash128();
    const Material* skybox = settings->m_SkyboxMaterial;
    float sun[3];
    SunDirection(sun);
    // A null skybox material hashes as {0, 0} here, and the sun, colour space and intensity still
    // count, so the result for a scene without a skybox is not the empty hash.
    const Hash128 withSun = HashChain(ComputeMaterialHash(skybox)).Add(HashQuantizedVector3(sun)).Result();
    const int32_t linear = LinearFlag();
    return HashChain(withSun).Add(linear).Add(settings->m_AmbientIntensity).Result();
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettings();
    // Written as a negated comparison so that a NaN intensity also ends here, along with zero and
    // negative ones. All of them share the empty hash, whatever the ambient colours are.
    if (!settings || !(settings->m_AmbientIntensity > 0.0f))
        return Hash128();
    // Mode 0 without a skybox material falls through to the last branch below and is hashed by its
    // sky colour, like any mode other than 0 and 1.
    if (settings->m_AmbientMode == 0 && static_cast<const Material*>(settings->m_SkyboxMaterial))
        return HashChain(ComputeSkyboxHash()).Add(kEnvironmentSalt).Result();
    HashChain chain;
    const int32_t linear = LinearFlag();
    if (settings->m_AmbientMode == 1)
    {
        float sky[4], equator[4], ground[4];
        GetAmbientSkyColorLinear(sky);
        GetAmbientEquatorColorLinear(equator);
        GetAmbientGroundColorLinear(ground);
        chain.Add(sky).Add(equator).Add(ground).Add(linear);
    }
    else
    {
        float sky[4];
        GetAmbientSkyColorLinear(sky);
        // A black sky adds neither its colour nor the colour space flag, so for black ambient
        // light a switch of colour space is not a change. Alpha is left out of the test.
        if (sky[0] != 0.0f || sky[1] != 0.0f || sky[2] != 0.0f)
            chain.Add(sky).Add(linear);
    }
    return chain.Add(settings->m_AmbientIntensity).Add(kEnvironmentSalt).Result();
}

int32_t GatherGILights(dynamic_array<LightNode*>& lights, int32_t lightmappingMask)
{
    LightList* list = GetGlobalLightList();
    if (!list)
        return 0;
    int32_t count = 0;
    for (LightNode* light = list->First(); light; light = list->Next(*light))
    {
        if (!light->enabled || !light->record || !light->gameObject || light->gameObject->IsPersistent() ||
            !light->gameObject->IsActive())
            continue;
        // Type 3 lights always count as bits 2, whatever their own mode says. The mask must hold
        // all of a light's bits: mask 4 takes mode 4, but turns down mode 6, since 6 & 4 is 4, and
        // a type 3 light, since 2 & 4 is 0.
        const int32_t bits = light->record->type == 3 ? 2 : light->record->lightmappingMode;
        if ((lightmappingMask & bits) != bits)
            continue;
        // Capacity doubles when full (1, 2, 4, 8), so a long list costs few reallocations. Entries
        // already in the array are kept, and the count covers only the new ones.
        if (lights.size() == lights.capacity())
            lights.reserve(lights.capacity() ? lights.capacity() * 2 : 1);
        lights.push_back(light);
        ++count;
    }
    return count;
}

Hash128 ComputeLightHash(const LightNode& light)
{
    if (!light.record)
        return Hash128();
    const LightRecord& record = *light.record;
    Matrix4x4f matrix = record.localToWorld;
    // A directional light shines the same from anywhere, so its translation is cleared and moving
    // it does not change the hash; turning it still does.
    if (record.type == kLightDirectional)
    {
        matrix.m_Data[12] = 0.0f;
        matrix.m_Data[13] = 0.0f;
        matrix.m_Data[14] = 0.0f;
        matrix.m_Data[15] = 1.0f;
    }
    const float colour[4] = {record.color.r, record.color.g, record.color.b, record.color.a};
    // Stored as a four-byte 0 or 1, so the number of bytes hashed does not depend on the size of
    // bool.
    const int32_t castsShadows = record.CastsShadows() ? 1 : 0;
    const uint8_t zeros[8] = {};
    HashChain chain;
    chain.Add(record.type)
        .Add(HashQuantizedMatrix(matrix))
        .Add(record.range)
        .Add(record.spotAngle)
        .Add(colour);
    chain.Add(record.intensity).Add(light.bounceIntensity).Add(castsShadows);
    // These zeros tell no two lights apart, but they are three links of the chain, so leaving them
    // out or joining them would change the hash of each light.
    chain.Add(zeros, 4).Add(zeros, 4).Add(zeros, 8);
    return chain.Result();
}

void MakeVector4(const float point[3], float w, float out[4])
{
    out[0] = point[0];
    out[1] = point[1];
    out[2] = point[2];
    out[3] = w;
}
