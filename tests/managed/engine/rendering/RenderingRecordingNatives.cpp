/*
 * Stands in for the engine's rendering natives: each function turns its arguments into one line of
 * text, appends it to a single shared record and returns a canned answer, often taken from that
 * record. A table pairs the functions with binding names, and RenderingNatives registers it on
 * first use and resets the record on each call. Tests call that first, then run a managed wrapper,
 * then compare the record or LastCall with expected text. Some natives also write through a
 * reference or into the object they are given, because the managed side reads the value back.
 */
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

#include <cstdio>

#include "managed/engine/core/Object.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/Joined.h"

namespace managed_tests
{

namespace rendering_natives
{
namespace
{
using TavroEngine::Color;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector4;

// The one record shared by the natives below. It is reset by assignment and never replaced, so a
// reference a test holds stays valid.
RenderingRecord g_Record;

// The %g format drops trailing zeros and keeps six significant digits: 100.0f becomes 100 and
// 0.25f stays 0.25. Expected strings have to be written in that form.
std::string Num(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}
// Only real strings get quotes, so a null argument and a string spelling null stay distinct in the
// record.
std::string Text(pravik::Object* s)
{
    return s ? "\"" + System::String::ToUtf8(static_cast<System::String*>(s)) + "\"" : "null";
}
// Objects are named by instance ID because their addresses change from run to run. The cast is
// unchecked, so the argument has to be an engine Object or null.
std::string Id(pravik::Object* o)
{
    return o ? "id " + std::to_string(static_cast<TavroEngine::Object*>(o)->m_InstanceID) : "null";
}
void Record(std::string call)
{
    g_Record.calls.push_back(std::move(call));
}

// ---- Shader and Material
int32_t PropertyToID(pravik::Object* name)
{
    Record("Shader::PropertyToID(" + Text(name) + ")");
    // A null name gives -1 and leaves the counter where it was: after 100 and 101, a null lookup
    // returns -1 and the next named one gets 102.
    return name ? g_Record.nextPropertyID++ : -1;
}
void SetColor(pravik::Object*, int32_t id, Color& c)
{
    Record("Material::SetColor(" + std::to_string(id) + ", " + Num(c.r) + " " + Num(c.g) + " " + Num(c.b) +
           " " + Num(c.a) + ")");
}
// The colour reference is left unwritten on purpose, so the caller sees whatever the wrapper put
// there beforehand.
void GetColor(pravik::Object*, int32_t id, Color&)
{
    Record("Material::GetColor(" + std::to_string(id) + ")");
}
void SetFloat(pravik::Object*, int32_t id, float value)
{
    Record("Material::SetFloat(" + std::to_string(id) + ", " + Num(value) + ")");
}
void SetTexture(pravik::Object*, int32_t id, pravik::Object* texture)
{
    Record("Material::SetTexture(" + std::to_string(id) + ", " + Id(texture) + ")");
}
pravik::Object* GetTexture(pravik::Object*, int32_t id)
{
    Record("Material::GetTexture(" + std::to_string(id) + ")");
    return g_Record.result;
}
void GetScaleAndOffset(pravik::Object*, pravik::Object* name, Vector4& out)
{
    Record("Material::Internal_GetTextureScaleAndOffset(" + Text(name) + ")");
    // Writes the whole vector whichever half the wrapper wants; picking x and y or z and w is left
    // to the managed side.
    out = g_Record.scaleAndOffset;
}
void CreateWithShader(pravik::Object*, pravik::Object* shader)
{
    Record("Material::Internal_CreateWithShader(" + Id(shader) + ")");
}

// ---- Mesh
void MeshCreate(pravik::Object*)
{
    Record("Mesh::Internal_Create");
}
void MeshClear(pravik::Object*, int32_t keep)
{
    Record("Mesh::Clear(" + std::to_string(keep) + ")");
}
pravik::Object* ExtractListData(pravik::Object* list)
{
    Record("Mesh::ExtractListData");
    // Reads the object reference stored 16 bytes into the list, which SetUVs then hands on as the
    // item array. This relies on the list's memory layout, so moving that field would break it
    // without a compile error.
    return list ? *reinterpret_cast<pravik::Object**>(reinterpret_cast<char*>(list) + 16) : nullptr;
}
void SetUVsInternal(pravik::Object*, pravik::Object* array, int32_t channel, int32_t dim, int32_t count)
{
    // The array shows only as items or null; the channel, the components per item and the item
    // count follow as numbers.
    Record("Mesh::SetUVsInternal(" + std::string(array ? "items" : "null") + ", " + std::to_string(channel) +
           ", " + std::to_string(dim) + ", " + std::to_string(count) + ")");
}
void SetVerticesInternal(pravik::Object*, pravik::Object* list)
{
    Record(Joined({"Mesh::SetVerticesInternal(", list ? "list" : "null", ")"}));
}

// ---- Texture, Texture2D, RenderTexture
int32_t TextureWidth(pravik::Object*)
{
    Record("Texture::Internal_GetWidth");
    return g_Record.width;
}
int32_t TextureHeight(pravik::Object*)
{
    Record("Texture::Internal_GetHeight");
    return g_Record.height;
}
int32_t RenderTextureWidth(pravik::Object*)
{
    Record("RenderTexture::Internal_GetWidth");
    // A fixed 640, unlike the default 16 of the plain texture getter, so the returned width alone
    // tells which of the two natives answered.
    return 640;
}
void Texture2DCreate(pravik::Object*, int32_t w, int32_t h, int32_t format, int32_t mip, int32_t linear,
                     void* native)
{
    // The native pointer is reduced to the word handle or 0, since its actual value would differ
    // between runs.
    Record("Texture2D::Internal_Create(" + std::to_string(w) + ", " + std::to_string(h) + ", " +
           std::to_string(format) + ", " + std::to_string(mip) + ", " + std::to_string(linear) + ", " +
           (native ? "handle" : "0") + ")");
}
// The pixel array is accepted but not recorded; only the target block and the mip level are.
void SetPixels(pravik::Object*, int32_t x, int32_t y, int32_t w, int32_t h, pravik::Object*, int32_t mip)
{
    Record("Texture2D::SetPixels(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) +
           ", " + std::to_string(h) + ", " + std::to_string(mip) + ")");
}
void Apply(pravik::Object*, int32_t mips, int32_t noLongerReadable)
{
    Record("Texture2D::Apply(" + std::to_string(mips) + ", " + std::to_string(noLongerReadable) + ")");
}
int32_t LoadImage(pravik::Object*, pravik::Object*, int32_t nonReadable)
{
    Record("Texture2D::LoadImage(" + std::to_string(nonReadable) + ")");
    // Reports success as the integer 1, which the managed side receives in place of a boolean.
    return 1;
}
void ReadPixels(pravik::Object*, Rect& r, int32_t x, int32_t y, int32_t mips)
{
    // Of the source rectangle only the width is recorded, so the text can't reveal a wrong origin
    // or height.
    Record("Texture2D::INTERNAL_CALL_ReadPixels(" + Num(r.width) + ", " + std::to_string(x) + ", " +
           std::to_string(y) + ", " + std::to_string(mips) + ")");
}
pravik::Object* EncodeToJPG(pravik::Object*, int32_t quality)
{
    Record("Texture2D::EncodeToJPG(" + std::to_string(quality) + ")");
    return nullptr;
}
pravik::Object* GetTemporary(int32_t w, int32_t h, int32_t depth, int32_t format, int32_t readWrite,
                             int32_t aa)
{
    Record("RenderTexture::GetTemporary(" + std::to_string(w) + ", " + std::to_string(h) + ", " +
           std::to_string(depth) + ", " + std::to_string(format) + ", " + std::to_string(readWrite) + ", " +
           std::to_string(aa) + ")");
    // Null means a test can check the arguments passed but gets no render texture to work with.
    return nullptr;
}

// ---- Camera, CullingGroup
pravik::Object* RaycastTry(pravik::Object*, TavroEngine::Ray&, float distance, int32_t mask, int32_t trigger)
{
    Record("Camera::INTERNAL_CALL_RaycastTry(" + Num(distance) + ", " + std::to_string(mask) + ", " +
           std::to_string(trigger) + ")");
    return nullptr;
}
// Besides recording, this and the finalizer version clear the pointer stored 16 bytes into the
// object, so managed code that looks at that field afterwards finds it null. As with the list
// above, the offset depends on the object's layout.
void CullingGroupDispose(pravik::Object* self)
{
    Record("CullingGroup::Dispose");
    *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16) = nullptr;
}
void CullingGroupFinalizerFailure(pravik::Object* self)
{
    Record("CullingGroup::FinalizerFailure");
    *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16) = nullptr;
}

// ---- Graphics, Sprites
void BlitMaterial(pravik::Object*, pravik::Object*, pravik::Object*, int32_t pass, int32_t setRT)
{
    Record("Graphics::Internal_BlitMaterial(" + std::to_string(pass) + ", " + std::to_string(setRT) + ")");
}
pravik::Object* SpriteCreate(pravik::Object*, Rect& rect, Vector2& pivot, float ppu, uint32_t extrude,
                             int32_t meshType, Vector4& border)
{
    // Height and pivot y are left out, while the four border components are printed in x, y, z, w
    // order with single spaces.
    Record("Sprite::INTERNAL_CALL_Create(" + Num(rect.width) + ", " + Num(pivot.x) + ", " + Num(ppu) + ", " +
           std::to_string(extrude) + ", " + std::to_string(meshType) + ", " + Num(border.x) + " " +
           Num(border.y) + " " + Num(border.z) + " " + Num(border.w) + ")");
    return nullptr;
}
// Records the call but never touches the vector, which lets a test see the wrapper's initial
// value.
void LeaveUntouched(pravik::Object*, Vector4&)
{
    Record("Sprites.DataUtility::INTERNAL_CALL_GetInnerUV");
}

using Row = managed_tests::NativeRow;
// Casting to an untyped pointer discards the signature, so the compiler can't check a row. A
// function's parameters and return type have to match what the wrapper calls through that name.
#define ROW(name, fn)                                                                                        \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&fn)                                                             \
    }
// The string is the binding name and has to match exactly. It often differs from both the
// function's name here and the text recorded: SetColor is bound with an INTERNAL_CALL_ prefix but
// recorded without it.
const Row kRows[] = {
    ROW("TavroEngine.Shader::PropertyToID", PropertyToID),
    ROW("TavroEngine.Material::INTERNAL_CALL_SetColor", SetColor),
    ROW("TavroEngine.Material::INTERNAL_CALL_GetColor", GetColor),
    ROW("TavroEngine.Material::SetFloat", SetFloat),
    ROW("TavroEngine.Material::SetTexture", SetTexture),
    ROW("TavroEngine.Material::GetTexture", GetTexture),
    ROW("TavroEngine.Material::Internal_GetTextureScaleAndOffset", GetScaleAndOffset),
    ROW("TavroEngine.Material::Internal_CreateWithShader", CreateWithShader),
    ROW("TavroEngine.Mesh::Internal_Create", MeshCreate),
    ROW("TavroEngine.Mesh::Clear", MeshClear),
    ROW("TavroEngine.Mesh::ExtractListData", ExtractListData),
    ROW("TavroEngine.Mesh::SetUVsInternal", SetUVsInternal),
    ROW("TavroEngine.Mesh::SetVerticesInternal", SetVerticesInternal),
    ROW("TavroEngine.Texture::Internal_GetWidth", TextureWidth),
    ROW("TavroEngine.Texture::Internal_GetHeight", TextureHeight),
    ROW("TavroEngine.RenderTexture::Internal_GetWidth", RenderTextureWidth),
    ROW("TavroEngine.Texture2D::Internal_Create", Texture2DCreate),
    ROW("TavroEngine.Texture2D::SetPixels", SetPixels),
    ROW("TavroEngine.Texture2D::Apply", Apply),
    ROW("TavroEngine.Texture2D::LoadImage", LoadImage),
    ROW("TavroEngine.Texture2D::INTERNAL_CALL_ReadPixels", ReadPixels),
    ROW("TavroEngine.Texture2D::EncodeToJPG", EncodeToJPG),
    ROW("TavroEngine.RenderTexture::GetTemporary", GetTemporary),
    ROW("TavroEngine.Camera::INTERNAL_CALL_RaycastTry", RaycastTry),
    ROW("TavroEngine.CullingGroup::Dispose", CullingGroupDispose),
    ROW("TavroEngine.CullingGroup::FinalizerFailure", CullingGroupFinalizerFailure),
    ROW("TavroEngine.Graphics::Internal_BlitMaterial", BlitMaterial),
    ROW("TavroEngine.Sprite::INTERNAL_CALL_Create", SpriteCreate),
    ROW("TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV", LeaveUntouched),
};
#undef ROW
} // namespace
} // namespace rendering_natives

RenderingRecord& RenderingNatives()
{
    // The rows are added once per process, however many tests call this.
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(rendering_natives::kRows);
    }
    // Assigning a fresh record empties the calls and restores the defaults, including the ID
    // counter at 100, so one test's settings can't reach the next. References returned earlier see
    // the reset too.
    rendering_natives::g_Record = RenderingRecord();
    return rendering_natives::g_Record;
}

std::string LastCall()
{
    // Calling back() on an empty vector is undefined, hence the check.
    return rendering_natives::g_Record.calls.empty() ? std::string()
                                                     : rendering_natives::g_Record.calls.back();
}

} // namespace managed_tests
