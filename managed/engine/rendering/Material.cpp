/*
 * Gives managed code access to an engine material: its shader, properties, texture placement,
 * passes and keywords. Overloads that take a property name turn it into an ID through
 * Shader::PropertyToID and continue in the ID overload, which reaches the binding. Texture offset
 * and scale are the exception and send the name itself. Values live on the engine side, so each
 * getter asks again and nothing is cached here. Both constructors must have attached an engine
 * material before other calls make sense.
 */
#include "managed/engine/rendering/Material.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Shader.h"
#include "managed/engine/rendering/Texture.h"

namespace TavroEngine
{

namespace
{
using System::String;

// Both creation calls return nothing and receive the managed object first, so the engine side
// works on the object it is given.
Binding<void(Material*, Shader*)> s_CreateWithShader(
    "TavroEngine.Material::Internal_CreateWithShader(TavroEngine.Material,TavroEngine.Shader)");
Binding<void(Material*, Material*)> s_CreateWithMaterial(
    "TavroEngine.Material::Internal_CreateWithMaterial(TavroEngine.Material,TavroEngine.Material)");
Binding<Shader*(Material*)> s_GetShader("TavroEngine.Material::get_shader()");
// Where the signature text belongs to a static INTERNAL_CALL method, the material appears in its
// parameter list. For instance methods such as SetTexture it is left out, yet the binding still
// passes it first.
Binding<void(Material*, int32_t, Color&)> s_MaterialSetColor(
    "TavroEngine.Material::INTERNAL_CALL_SetColor(TavroEngine.Material,System.Int32,TavroEngine.Color&)");
Binding<void(Material*, int32_t, Color&)> s_MaterialGetColor(
    "TavroEngine.Material::INTERNAL_CALL_GetColor(TavroEngine.Material,System.Int32,TavroEngine.Color&)");
Binding<void(Material*, int32_t, Texture*)>
    s_MaterialSetTexture("TavroEngine.Material::SetTexture(System.Int32,TavroEngine.Texture)");
Binding<Texture*(Material*, int32_t)> s_MaterialGetTexture("TavroEngine.Material::GetTexture(System.Int32)");
Binding<void(Material*, int32_t, float)>
    s_SetFloat("TavroEngine.Material::SetFloat(System.Int32,System.Single)");
Binding<bool(Material*, int32_t)> s_HasProperty("TavroEngine.Material::HasProperty(System.Int32)");
Binding<void(Material*, String*, Vector2&)>
    s_SetTextureOffset("TavroEngine.Material::INTERNAL_CALL_SetTextureOffset(TavroEngine.Material,System."
                       "String,TavroEngine.Vector2&)");
Binding<void(Material*, String*, Vector2&)>
    s_SetTextureScale("TavroEngine.Material::INTERNAL_CALL_SetTextureScale(TavroEngine.Material,System."
                      "String,TavroEngine.Vector2&)");
Binding<void(Material*, String*, Vector4&)> s_GetTextureScaleAndOffset(
    "TavroEngine.Material::Internal_GetTextureScaleAndOffset(TavroEngine.Material,System.String,"
    "TavroEngine.Vector4&)");
Binding<int32_t(Material*)> s_GetPassCount("TavroEngine.Material::get_passCount()");
Binding<bool(Material*, int32_t)> s_SetPass("TavroEngine.Material::SetPass(System.Int32)");
Binding<int32_t(Material*)> s_GetRenderQueue("TavroEngine.Material::get_renderQueue()");
Binding<void(Material*, String*)> s_EnableKeyword("TavroEngine.Material::EnableKeyword(System.String)");
Binding<void(Material*, String*)> s_DisableKeyword("TavroEngine.Material::DisableKeyword(System.String)");

constexpr uint16_t kMaterialConstructor =
    kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;

// The casts choose between the ID and name overloads, which share one registered name. A new
// overload needs an entry of its own with a matching cast.
pravik::MethodInfo kMaterialMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Material::*)(Shader*)>(&Material::Ctor),
                     kMaterialConstructor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Material::*)(Material*)>(&Material::Ctor),
                     kMaterialConstructor),
    PRAVIK_METHOD(Material, get_shader, kAccessorMethod),
    PRAVIK_METHOD(Material, get_color, kAccessorMethod),
    PRAVIK_METHOD(Material, set_color, kAccessorMethod),
    PRAVIK_METHOD(Material, get_mainTexture, kAccessorMethod),
    PRAVIK_METHOD(Material, set_mainTexture, kAccessorMethod),
    PRAVIK_METHOD_AS("SetColor", static_cast<void (Material::*)(int32_t, Color)>(&Material::SetColor),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetColor", static_cast<void (Material::*)(String*, Color)>(&Material::SetColor),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetColor", static_cast<Color (Material::*)(int32_t)>(&Material::GetColor),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetColor", static_cast<Color (Material::*)(String*)>(&Material::GetColor),
                     kPublicMethod),
    PRAVIK_METHOD(Material, SetVector, kPublicMethod),
    PRAVIK_METHOD_AS("SetTexture", static_cast<void (Material::*)(int32_t, Texture*)>(&Material::SetTexture),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetTexture", static_cast<void (Material::*)(String*, Texture*)>(&Material::SetTexture),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetTexture", static_cast<Texture* (Material::*)(int32_t)>(&Material::GetTexture),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetTexture", static_cast<Texture* (Material::*)(String*)>(&Material::GetTexture),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetFloat", static_cast<void (Material::*)(int32_t, float)>(&Material::SetFloat),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetFloat", static_cast<void (Material::*)(String*, float)>(&Material::SetFloat),
                     kPublicMethod),
    PRAVIK_METHOD(Material, SetInt, kPublicMethod),
    PRAVIK_METHOD_AS("HasProperty", static_cast<bool (Material::*)(int32_t)>(&Material::HasProperty),
                     kPublicMethod),
    PRAVIK_METHOD_AS("HasProperty", static_cast<bool (Material::*)(String*)>(&Material::HasProperty),
                     kPublicMethod),
    PRAVIK_METHOD(Material, SetTextureOffset, kPublicMethod),
    PRAVIK_METHOD(Material, SetTextureScale, kPublicMethod),
    PRAVIK_METHOD(Material, GetTextureOffset, kPublicMethod),
    PRAVIK_METHOD(Material, GetTextureScale, kPublicMethod),
    PRAVIK_METHOD(Material, get_passCount, kAccessorMethod),
    PRAVIK_METHOD(Material, SetPass, kPublicMethod),
    PRAVIK_METHOD(Material, get_renderQueue, kAccessorMethod),
    PRAVIK_METHOD(Material, EnableKeyword, kPublicMethod),
    PRAVIK_METHOD(Material, DisableKeyword, kPublicMethod),
    PRAVIK_METHOD(Material, INTERNAL_CALL_SetColor, kPrivateStatic),
    PRAVIK_METHOD(Material, INTERNAL_CALL_GetColor, kPrivateStatic),
    PRAVIK_METHOD(Material, INTERNAL_CALL_SetTextureOffset, kPrivateStatic),
    PRAVIK_METHOD(Material, INTERNAL_CALL_SetTextureScale, kPrivateStatic),
    PRAVIK_METHOD(Material, Internal_GetTextureScaleAndOffset, kPrivateStatic),
    PRAVIK_METHOD(Material, Internal_CreateWithShader, kPrivateStatic),
    PRAVIK_METHOD(Material, Internal_CreateWithMaterial, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Material, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Material",
                               .methods = kMaterialMethods});

// The base constructor runs first, so the object is set up before the engine is handed a reference
// to it.
void Material::Ctor(Shader* shader)
{
    Object::Ctor();
    Internal_CreateWithShader(this, shader);
}

// Starts from another material instead of a shader. The source is passed on without a null test.
void Material::Ctor(Material* source)
{
    Object::Ctor();
    Internal_CreateWithMaterial(this, source);
}

Shader* Material::get_shader()
{
    return s_GetShader(this);
}

// Goes through the name overload, so the property name is resolved to its ID on each call.
Texture* Material::get_mainTexture()
{
    return GetTexture(pravik::Str(kMainTextureProperty));
}

void Material::set_mainTexture(Texture* value)
{
    SetTexture(pravik::Str(kMainTextureProperty), value);
}

// The parameter is a local copy, which gives the internal method something to refer to without
// exposing the caller's colour.
void Material::SetColor(int32_t nameID, Color color)
{
    INTERNAL_CALL_SetColor(this, nameID, color);
}

// Resolves the name on every call. Code that sets the same property often can keep the ID and use
// the other overload.
void Material::SetColor(String* name, Color color)
{
    SetColor(Shader::PropertyToID(name), color);
}

Color Material::GetColor(int32_t nameID)
{
    // The engine writes its answer through the reference, so this local must exist before the call
    // and is returned after it.
    Color result{};
    INTERNAL_CALL_GetColor(this, nameID, result);
    return result;
}

Color Material::GetColor(String* name)
{
    return GetColor(Shader::PropertyToID(name));
}

// Vectors share the colour route: (1, 2, 3, 4) becomes a Color built from 1, 2, 3 and 4 in that
// order. Anything the engine does to colours on that route applies to vectors as well.
void Material::SetVector(String* name, Vector4 vector)
{
    SetColor(name, Color(vector.x, vector.y, vector.z, vector.w));
}

// A null texture is not filtered out here but handed to the engine like any other value.
void Material::SetTexture(int32_t nameID, Texture* texture)
{
    s_MaterialSetTexture(this, nameID, texture);
}

void Material::SetTexture(String* name, Texture* texture)
{
    SetTexture(Shader::PropertyToID(name), texture);
}

Texture* Material::GetTexture(int32_t nameID)
{
    return s_MaterialGetTexture(this, nameID);
}

Texture* Material::GetTexture(String* name)
{
    return GetTexture(Shader::PropertyToID(name));
}

void Material::SetFloat(int32_t nameID, float value)
{
    s_SetFloat(this, nameID, value);
}

void Material::SetFloat(String* name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

// The integer is stored as a float, which is exact for magnitudes up to 16777216. Beyond that
// neighbouring values can merge: 16777217 arrives as 16777216.
void Material::SetInt(String* name, int32_t value)
{
    SetFloat(Shader::PropertyToID(name), static_cast<float>(value));
}

bool Material::HasProperty(int32_t nameID)
{
    return s_HasProperty(this, nameID);
}

// Asks by ID like the other name overloads, so the name is resolved even when the material turns
// out not to have the property.
bool Material::HasProperty(String* name)
{
    return HasProperty(Shader::PropertyToID(name));
}

// Unlike SetTexture, this sends the name as it is, because the binding takes a string and no ID.
void Material::SetTextureOffset(String* name, Vector2 offset)
{
    INTERNAL_CALL_SetTextureOffset(this, name, offset);
}

void Material::SetTextureScale(String* name, Vector2 scale)
{
    INTERNAL_CALL_SetTextureScale(this, name, scale);
}

// One engine call returns both pairs, with scale in x and y and offset in z and w. A result of (2,
// 3, 0.5, 0.25) gives the offset (0.5, 0.25).
Vector2 Material::GetTextureOffset(String* name)
{
    Vector4 scaleAndOffset{};
    Internal_GetTextureScaleAndOffset(this, name, scaleAndOffset);
    return Vector2(scaleAndOffset.z, scaleAndOffset.w);
}

// Takes the other half of the same result, so (2, 3, 0.5, 0.25) gives the scale (2, 3). Reading
// both scale and offset costs two engine calls.
Vector2 Material::GetTextureScale(String* name)
{
    Vector4 scaleAndOffset{};
    Internal_GetTextureScaleAndOffset(this, name, scaleAndOffset);
    return Vector2(scaleAndOffset.x, scaleAndOffset.y);
}

int32_t Material::get_passCount()
{
    return s_GetPassCount(this);
}

// The index is forwarded as given, and the engine's answer is returned for the caller to act on. A
// caller that draws every pass can loop from 0 to get_passCount() - 1.
bool Material::SetPass(int32_t pass)
{
    return s_SetPass(this, pass);
}

int32_t Material::get_renderQueue()
{
    return s_GetRenderQueue(this);
}

// Keywords are passed as strings and do not go through the property ID lookup.
void Material::EnableKeyword(String* keyword)
{
    s_EnableKeyword(this, keyword);
}

void Material::DisableKeyword(String* keyword)
{
    s_DisableKeyword(this, keyword);
}

// The static form takes the material as an ordinary argument and does not test it, so a null self
// travels on to the binding.
void Material::INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color& color)
{
    s_MaterialSetColor(self, nameID, color);
}

void Material::INTERNAL_CALL_GetColor(Material* self, int32_t nameID, Color& result)
{
    s_MaterialGetColor(self, nameID, result);
}

void Material::INTERNAL_CALL_SetTextureOffset(Material* self, String* name, Vector2& offset)
{
    s_SetTextureOffset(self, name, offset);
}

void Material::INTERNAL_CALL_SetTextureScale(Material* self, String* name, Vector2& scale)
{
    s_SetTextureScale(self, name, scale);
}

// The caller owns the result vector, and both getters above depend on its x, y, z, w order.
// Changing that order means changing both of them.
void Material::Internal_GetTextureScaleAndOffset(Material* self, String* name, Vector4& result)
{
    s_GetTextureScaleAndOffset(self, name, result);
}

// Expects an object whose base constructor has already run, as the constructor above ensures by
// its order of calls.
void Material::Internal_CreateWithShader(Material* self, Shader* shader)
{
    s_CreateWithShader(self, shader);
}

void Material::Internal_CreateWithMaterial(Material* self, Material* source)
{
    s_CreateWithMaterial(self, source);
}

} // namespace TavroEngine
