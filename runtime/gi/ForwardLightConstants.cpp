/*
 * Turns culled lights into the values forward shaders read: built-in vectors and matrices in the
 * device's parameter block, plus keywords and the light texture in the pass context. Indices and
 * keyword ids are looked up by name once and shared by the set-up functions. The base and additive
 * set-ups share the helpers for matrix, keyword, colour and texture, while the vertex-lit set-up
 * writes its own view-space arrays. State persists between calls, so a value one call does not
 * write is still the one an earlier call left.
 */
#include "runtime/gi/ForwardLightConstants.h"

#include <cmath>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ShaderKeywords.h"

namespace
{
// Index of a built-in vector; it stays -1 when the lookup does not fill it in, and SetVector skips
// negative indices.
int Vector(const char* name)
{
    int index = -1;
    FindBuiltinVector(name, &index);
    return index;
}

int Matrix(const char* name)
{
    int index = -1;
    FindBuiltinMatrix(name, &index);
    return index;
}

// Names resolved to indices and ids by the member initialisers, so constructing one object does
// all the lookups.
struct LightConstants
{
    int worldSpaceLightPos = Vector("_WorldSpaceLightPos0");
    int lightColor0 = Vector("_LightColor0");
    int lightMatrix = Matrix("_LightMatrix0");
    int posX = Vector("tavro_4LightPosX0");
    int posY = Vector("tavro_4LightPosY0");
    int posZ = Vector("tavro_4LightPosZ0");
    int atten4 = Vector("tavro_4LightAtten0");
    // This and the next three hold the index of element 0 of a per-light array; light i is written
    // at index + i, with i up to 7 in the vertex-lit set-up.
    int color = Vector("tavro_LightColor0");
    int position = Vector("tavro_LightPosition0");
    int spotDirection = Vector("tavro_SpotDirection0");
    int atten = Vector("tavro_LightAtten0");
    int vertexParams = Vector("tavro_VertexLightParams");
    int32_t lightTexture = []
    {
        int32_t id = -1;
        FastPropertyName::Init(id, "_LightTexture0");
        return id;
    }();
    // The five light keywords, then the vertex-light one.
    int32_t spot = ShaderKeywordMap::Create("SPOT");
    int32_t directional = ShaderKeywordMap::Create("DIRECTIONAL");
    int32_t directionalCookie = ShaderKeywordMap::Create("DIRECTIONAL_COOKIE");
    int32_t point = ShaderKeywordMap::Create("POINT");
    int32_t pointCookie = ShaderKeywordMap::Create("POINT_COOKIE");
    int32_t vertexLight = ShaderKeywordMap::Create("VERTEXLIGHT_ON");
};

// The function-local static is built on the first call, so the name lookups wait until lights are
// first set up instead of running during static initialisation.
const LightConstants& Constants()
{
    static const LightConstants constants;
    return constants;
}

void SetVector(BuiltinShaderParamValues& values, int index, const Vector4f& value)
{
    if (index >= 0)
        values.GetVector(index) = value;
}

// Alpha is scaled along with the colour, so a fade of 0 gives four zeros.
Vector4f ColorVector(const ColorRGBAf& color, float scale)
{
    return Vector4f(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
}

// Turns off the five mutually exclusive light keywords; the vertex-light keyword is independent
// and stays as it is.
void ClearLightKeywords(ShaderKeywordSet& keywords)
{
    const LightConstants& c = Constants();
    for (int32_t keyword : {c.spot, c.directional, c.directionalCookie, c.point, c.pointCookie})
        keywords.Disable(keyword);
}

// Clearing first keeps at most one of the five on, whatever the previous light was. A spot light
// has no separate cookie keyword, and a type outside these three leaves all five off.
void SetLightKeyword(ShaderKeywordSet& keywords, const LightRecord& light)
{
    const LightConstants& c = Constants();
    ClearLightKeywords(keywords);
    if (light.type == kLightSpot)
        keywords.Enable(c.spot);
    else if (light.type == kLightDirectional)
        keywords.Enable(light.hasCookie != 0 ? c.directionalCookie : c.directional);
    else if (light.type == kLightPoint)
        keywords.Enable(light.hasCookie != 0 ? c.pointCookie : c.point);
}

// Q x world-to-light; a directional light without a cookie leaves the
// constant as it was.
void SetLightMatrix(BuiltinShaderParamValues& values, const LightRecord& light)
{
    const int index = Constants().lightMatrix;
    if (index < 0)
        return;
    Matrix4x4f q = Matrix4x4f::identity;
    switch (light.type)
    {
    case kLightPoint:
        // Dividing by the range makes the length of the transformed position a fraction of it:
        // with range 10, a point 5 units away ends up at length 0.5.
        q.SetScale(Vector3f(1.0f / light.range, 1.0f / light.range, 1.0f / light.range));
        break;
    case kLightDirectional:
    {
        if (light.hasCookie == 0)
            return;
        // The scale is applied before the shift, so the cookie is centred on the light's axis:
        // with cookieSize 10, x from -5 to 5 becomes 0 to 1. Depth is flattened to 0, as the
        // pattern does not change along the direction.
        const float s = 1.0f / light.cookieSize;
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, 0.0f));
        q = translate * scale;
        break;
    }
    case kLightSpot:
    {
        // Makes w = 2 * z / cotangent, so x / w is x * cotangent / (2 * z). With a cotangent of 1,
        // a point at x = z lands on 0.5. The range scale cancels in that division but still leaves
        // z as a fraction of the range.
        Matrix4x4f projection = Matrix4x4f::identity;
        projection.Get(3, 2) = 2.0f / light.spotCotangent;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0f / light.range, 1.0f / light.range, 1.0f / light.range));
        q = projection * scale;
        break;
    }
    default:
        return;
    }
    values.GetMatrix(index) = q * light.worldToLocal;
}

// The fade scales only the colour. When no texture is found, as for a directional light without a
// cookie, the global light texture is not touched.
void SetLightColorAndTexture(BuiltinShaderParamValues& values, PassApplyContext& context,
                             const LightRecord& light, float fade)
{
    const LightConstants& c = Constants();
    SetVector(values, c.lightColor0, ColorVector(light.finalColor, fade));
    Texture* texture = nullptr;
    // A cookie id that no longer resolves to a texture gives null here, and point and spot lights
    // then fall back to their default textures.
    Texture* cookie = light.cookieID != 0 ? PPtr<Texture>(light.cookieID).Get() : nullptr;
    if (light.type == kLightPoint)
        texture = cookie != nullptr ? cookie : GetBuiltinAttenuationTexture();
    else if (light.type == kLightDirectional)
        texture = cookie;
    else if (light.type == kLightSpot)
    {
        const RenderSettings* settings = GetRenderSettings();
        texture = cookie != nullptr ? cookie : settings != nullptr ? settings->GetSpotCookie() : nullptr;
    }
    if (texture != nullptr)
        context.globalProperties.SetTexture(c.lightTexture, texture);
}
} // namespace

// The lights pointer must be at the start of this block's own run, where the additional pixel
// lights come first and the vertex lights follow.
void SetupBaseLightConstants(GfxDevice& device, PassApplyContext& context, const ForwardLightBlock& block,
                             const VisibleLight* const* lights)
{
    const LightConstants& c = Constants();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int32_t n = block.vertexLightCount;
    if (n > 0)
    {
        // Stored by axis: x holds the x coordinates of all four lights, one per component, and
        // likewise y, z and attenuation.
        Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), attenuation(1, 1, 1, 1);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Unused slots are set to black, otherwise they would keep the colours of an object
            // drawn earlier.
            if (i >= n)
            {
                SetVector(values, c.color + i, Vector4f(0, 0, 0, 0));
                continue;
            }
            const LightRecord& light = *lights[block.additionalPixelLightCount + i]->light;
            // The first vertex light takes what the boundary fade leaves over: a boundaryFade of
            // 0.25 gives it 0.75. The last one takes secondFade, but a lone light whose
            // boundaryFade is not 1 takes only the first rule.
            float fade = 1.0f;
            if (i == 0 && block.boundaryFade != 1.0f)
                fade = 1.0f - block.boundaryFade;
            else if (i == n - 1)
                fade = block.secondFade;
            SetVector(values, c.color + i, ColorVector(light.finalColor, fade));
            (&x.x)[i] = light.position.x;
            (&y.x)[i] = light.position.y;
            (&z.x)[i] = light.position.z;
            (&attenuation.x)[i] = 25.0f / (light.range * light.range);
        }
        SetVector(values, c.posX, x);
        SetVector(values, c.posY, y);
        SetVector(values, c.posZ, z);
        SetVector(values, c.atten4, attenuation);
        context.keywords.Enable(c.vertexLight);
    }
    else
    {
        // The keyword outlives the call, so it must be turned off for an object without vertex
        // lights.
        context.keywords.Disable(c.vertexLight);
    }

    if (block.mainLight != nullptr)
    {
        const LightRecord& main = *block.mainLight->light;
        // The vector points towards the light, and w = 0 marks it as a direction rather than a
        // position.
        SetVector(values, c.worldSpaceLightPos, Vector4f(-main.direction, 0.0f));
        SetLightMatrix(values, main);
        SetLightKeyword(context.keywords, main);
        SetLightColorAndTexture(values, context, main, 1.0f);
    }
    else
    {
        // A black colour is all that is written without a main light; its direction, matrix,
        // keyword and texture keep their earlier values.
        SetVector(values, c.lightColor0, Vector4f(0, 0, 0, 0));
    }
}

void SetupAdditiveLightConstants(GfxDevice& device, PassApplyContext& context, const VisibleLight& visible,
                                 float fade)
{
    const LightRecord& light = *visible.light;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // w tells the two cases apart: 0 for a direction, 1 for a world position.
    SetVector(values, Constants().worldSpaceLightPos,
              light.type == kLightDirectional ? Vector4f(-light.direction, 0.0f)
                                              : Vector4f(light.position, 1.0f));
    SetLightMatrix(values, light);
    SetLightKeyword(context.keywords, light);
    SetLightColorAndTexture(values, context, light, fade);
}

// Fills the eight-light arrays in view space, so the device's view matrix must be set before the
// call. A null context skips only the keywords.
void SetupVertexLitLights(GfxDevice& device, PassApplyContext* context, const VisibleLight* const* lights,
                          int32_t count)
{
    const LightConstants& c = Constants();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Matrix4x4f& view = values.GetMatrix(kShaderMatView);
    bool anySpot = false, anyLocal = false;
    const int32_t n = count < 0 ? 0 : count > 8 ? 8 : count;
    for (int32_t i = 0; i < n; ++i)
    {
        const VisibleLight& visible = *lights[i];
        const LightRecord& light = *visible.light;
        ColorRGBAf color = light.finalColor;
        // The fade goes into the colour, and alpha is fixed at 1 whatever the light's own alpha
        // is.
        color = ColorRGBAf(color.r * visible.fade, color.g * visible.fade, color.b * visible.fade, 1.0f);
        SetVector(values, c.color + i, Vector4f(color.r, color.g, color.b, color.a));
        const bool directional = light.type == kLightDirectional;
        if (directional)
            SetVector(values, c.position + i, Vector4f(-view.MultiplyVector3(light.direction), 0.0f));
        else
            SetVector(values, c.position + i, Vector4f(view.MultiplyPoint3(light.position), 1.0f));
        const bool spot = light.type == kLightSpot && light.spotAngle > 0.0f;
        // Without a cone, x = -1 is a cosine no angle falls below and y = 1 is a neutral scale. z
        // and w carry the range: range 10 gives 0.25 and 100.
        Vector4f attenuation(-1.0f, 1.0f, 25.0f / (light.range * light.range), light.range * light.range);
        if (spot)
        {
            // t is the full cone angle in radians, so the outer cosine is at half of it and the
            // inner at a quarter. A 60 degree cone gives cos 30 = 0.866 and cos 15 = 0.966, and a
            // y of about 10.
            const float t = light.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
            const float outer = std::cos(t * 0.5f), inner = std::cos(t * 0.25f);
            attenuation.x = outer;
            // For a very narrow cone both cosines can round to the same float; the test avoids
            // dividing by zero.
            attenuation.y = inner - outer != 0.0f ? 1.0f / (inner - outer) : 1.0f;
            SetVector(values, c.spotDirection + i, Vector4f(-view.MultiplyVector3(light.direction), 0.0f));
        }
        else
        {
            SetVector(values, c.spotDirection + i, Vector4f(0, 0, 1, 0));
        }
        SetVector(values, c.atten + i, attenuation);
        anySpot = anySpot || spot;
        anyLocal = anyLocal || !directional;
    }
    // Slots past the count are blacked out so that lights from a previous call do not linger.
    for (int32_t i = n; i < 8; ++i)
    {
        SetVector(values, c.color + i, Vector4f(0, 0, 0, 0));
        SetVector(values, c.position + i, Vector4f(0, 0, 1, 0));
    }
    SetVector(values, c.vertexParams, Vector4f(float(n), 0.0f, 1.0f, 0.0f));
    if (context != nullptr)
    {
        // One keyword covers the whole set: a single spot light selects SPOT, otherwise a point
        // light selects POINT, and with directional lights alone all five stay off.
        ClearLightKeywords(context->keywords);
        if (anySpot)
            context->keywords.Enable(c.spot);
        else if (anyLocal)
            context->keywords.Enable(c.point);
    }
}

void SetLightScissorRect(GfxDevice& device, const Rectf& lightRect, const RectInt& viewport,
                         bool viewportRelative)
{
    Rectf pixels(lightRect.x * float(viewport.width), lightRect.y * float(viewport.height),
                 lightRect.width * float(viewport.width), lightRect.height * float(viewport.height));
    // For a viewport 800 wide at x = 100, a rectangle starting at 0.25 begins at pixel 200 when
    // relative and at 300 when not.
    if (!viewportRelative)
    {
        pixels.x += float(viewport.x);
        pixels.y += float(viewport.y);
    }
    RectInt rect = RectfToRectInt(pixels);
    AdjustViewportRectForDevice(rect);
    device.SetScissorRect(rect);
}
