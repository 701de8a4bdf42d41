#pragma once
// TavroEngine.Material: a shader with values for its properties. Every value
// lives in the engine's material; the managed side adds the name-keyed
// overloads (the name becomes an ID through Shader.PropertyToID on every
// call: nothing is cached), the main colour and texture, and the two halves
// of a texture's scale-and-offset vector.
#include "managed/engine/core/Object.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

class Shader;
class Texture;

class Material : public Object
{
    PRAVIK_OBJECT(Material, Object)
public:
    // A new material over the shader (null raises NullReferenceException).
    void Ctor(Shader* shader);
    // A copy of the source's shader, properties and keywords.
    void Ctor(Material* source);

    Shader* get_shader();
    Color get_color() { return GetColor(pravik::Str(kMainColorProperty)); }
    void set_color(Color value) { SetColor(pravik::Str(kMainColorProperty), value); }
    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);

    void SetColor(int32_t nameID, Color color);
    void SetColor(System::String* name, Color color);
    Color GetColor(int32_t nameID);
    Color GetColor(System::String* name);
    // Stored as the colour (x, y, z, w) = (r, g, b, a).
    void SetVector(System::String* name, Vector4 vector);
    void SetTexture(int32_t nameID, Texture* texture);
    void SetTexture(System::String* name, Texture* texture);
    Texture* GetTexture(int32_t nameID);
    Texture* GetTexture(System::String* name);
    void SetFloat(int32_t nameID, float value);
    void SetFloat(System::String* name, float value);
    // Stored as the float of the same value.
    void SetInt(System::String* name, int32_t value);
    bool HasProperty(int32_t nameID);
    bool HasProperty(System::String* name);
    // Each keeps the other half of the stored vector.
    void SetTextureOffset(System::String* name, Vector2 offset);
    void SetTextureScale(System::String* name, Vector2 scale);
    Vector2 GetTextureOffset(System::String* name);
    Vector2 GetTextureScale(System::String* name);

    int32_t get_passCount();
    // Makes the pass current for immediate drawing; false (after the
    // engine's log) for a pass it has not or cannot set up.
    bool SetPass(int32_t pass);
    int32_t get_renderQueue();
    void EnableKeyword(System::String* keyword);
    void DisableKeyword(System::String* keyword);

    static void INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color& color);
    static void INTERNAL_CALL_GetColor(Material* self, int32_t nameID, Color& result);
    static void INTERNAL_CALL_SetTextureOffset(Material* self, System::String* name, Vector2& offset);
    static void INTERNAL_CALL_SetTextureScale(Material* self, System::String* name, Vector2& scale);
    static void Internal_GetTextureScaleAndOffset(Material* self, System::String* name, Vector4& result);
    static void Internal_CreateWithShader(Material* self, Shader* shader);
    static void Internal_CreateWithMaterial(Material* self, Material* source);

    // The properties the engine's shaders and renderers keep a material's main
    // colour and main texture under.
    static constexpr const char* kMainColorProperty = "_Color";
    static constexpr const char* kMainTextureProperty = "_MainTex";
};

} // namespace TavroEngine
