/*
 * Fixes how engine structs are laid out in a stored body, through VaultCodec specialisations that
 * pair a Write with a Read. Nothing in the body marks where a field starts, so the two must agree
 * on order and width, and changing either makes existing data read wrongly. Bounds builds on the
 * Vector3 codec, and the types made of four floats share one template. The declarations at the end
 * name the serialiser for each type.
 */
#pragma once
// The serialisers of the engine's value types: their float (or byte and
// int) fields in order, no count byte.
#include <cstring>

#include "game/savegame/VaultValueTypes.h"
#include "managed/engine/math/BoneWeight.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"

namespace game
{

// Eight bytes: x, then y.
template <> struct VaultCodec<TavroEngine::Vector2>
{
    static void Write(VaultWriter* w, const TavroEngine::Vector2& v)
    {
        w->get_binaryWriter()->Write(v.x);
        w->get_binaryWriter()->Write(v.y);
    }
    static TavroEngine::Vector2 Read(VaultReader* r)
    {
        TavroEngine::Vector2 v;
        v.x = r->get_binaryReader()->ReadSingle();
        v.y = r->get_binaryReader()->ReadSingle();
        return v;
    }
};

// Twelve bytes. The Bounds codec calls this one twice, so a change here changes the stored form of
// Bounds too.
template <> struct VaultCodec<TavroEngine::Vector3>
{
    static void Write(VaultWriter* w, const TavroEngine::Vector3& v)
    {
        System::IO::BinaryWriter* out = w->get_binaryWriter();
        out->Write(v.x);
        out->Write(v.y);
        out->Write(v.z);
    }
    static TavroEngine::Vector3 Read(VaultReader* r)
    {
        // The order of the three reads must mirror Write. They are separate statements, so that
        // order is guaranteed.
        System::IO::BinaryReader* in = r->get_binaryReader();
        TavroEngine::Vector3 v;
        v.x = in->ReadSingle();
        v.y = in->ReadSingle();
        v.z = in->ReadSingle();
        return v;
    }
};

// Four floats in declaration order: Vector4 and Quaternion (x, y, z, w),
// Color (r, g, b, a), Rect (x, y, width, height).
template <typename T> struct VaultFourFloats
{
    static void Write(VaultWriter* w, const T& v)
    {
        float f[4];
        // Takes the first 16 bytes of the struct as they lie in memory, so the stored order is the
        // member order of T. Reordering the members would change the format without any compile
        // error.
        std::memcpy(f, &v, sizeof(f));
        for (float x : f)
            w->get_binaryWriter()->Write(x);
    }
    static T Read(VaultReader* r)
    {
        float f[4];
        for (float& x : f)
            x = r->get_binaryReader()->ReadSingle();
        T v;
        // The cast to void pointer keeps compilers from warning about raw bytes written over a
        // class object.
        std::memcpy(static_cast<void*>(&v), f, sizeof(f));
        return v;
    }
};
// The template copies exactly 16 bytes, so a type that grew or shrank must stop the build here
// instead of losing fields or overrunning. Only the size is checked, not the order of the members.
static_assert(sizeof(TavroEngine::Vector4) == 16 && sizeof(TavroEngine::Quaternion) == 16 &&
              sizeof(TavroEngine::Color) == 16 && sizeof(TavroEngine::Rect) == 16);
template <> struct VaultCodec<TavroEngine::Vector4> : VaultFourFloats<TavroEngine::Vector4>
{
};
template <> struct VaultCodec<TavroEngine::Quaternion> : VaultFourFloats<TavroEngine::Quaternion>
{
};
template <> struct VaultCodec<TavroEngine::Color> : VaultFourFloats<TavroEngine::Color>
{
};
template <> struct VaultCodec<TavroEngine::Rect> : VaultFourFloats<TavroEngine::Rect>
{
};

// Four bytes, one for each channel. The channels are picked by name, so the stored order r, g, b,
// a does not depend on how the struct lies in memory.
template <> struct VaultCodec<TavroEngine::Color32>
{
    static void Write(VaultWriter* w, const TavroEngine::Color32& v)
    {
        const uint8_t bytes[4] = {v.r, v.g, v.b, v.a};
        for (uint8_t b : bytes)
            w->get_binaryWriter()->Write(b);
    }
    static TavroEngine::Color32 Read(VaultReader* r)
    {
        System::IO::BinaryReader* in = r->get_binaryReader();
        TavroEngine::Color32 v;
        v.r = in->ReadByte();
        v.g = in->ReadByte();
        v.b = in->ReadByte();
        v.a = in->ReadByte();
        return v;
    }
};

// Center and size; read back as a new bounds from them.
template <> struct VaultCodec<TavroEngine::Bounds>
{
    // Stores the full size although the record holds half of it: a stored size of (2, 4, 6) comes
    // back as m_Extents (1, 2, 3).
    static void Write(VaultWriter* w, const TavroEngine::Bounds& v)
    {
        VaultCodec<TavroEngine::Vector3>::Write(w, v.get_center());
        VaultCodec<TavroEngine::Vector3>::Write(w, v.get_size());
    }
    static TavroEngine::Bounds Read(VaultReader* r)
    {
        // Center and size are read in two statements because the order of evaluation of arguments
        // in one call is not fixed, and swapped reads would exchange them.
        TavroEngine::Vector3 center = VaultCodec<TavroEngine::Vector3>::Read(r);
        TavroEngine::Vector3 size = VaultCodec<TavroEngine::Vector3>::Read(r);
        TavroEngine::Bounds b;
        b.m_Center = center;
        b.m_Extents = size * 0.5f;
        return b;
    }
};

// Rows 0 to 3, each four floats.
template <> struct VaultCodec<TavroEngine::Matrix4x4>
{
    // Sixteen floats, 64 bytes. The element at row 1, column 2 is the seventh float written.
    static void Write(VaultWriter* w, const TavroEngine::Matrix4x4& m)
    {
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                w->get_binaryWriter()->Write(m.get_Item(row, column));
    }
    static TavroEngine::Matrix4x4 Read(VaultReader* r)
    {
        float cells[16]; // column-major, as the record holds them
        // The data runs along the rows while the record runs down the columns, so each float is
        // moved to its place: the seventh one, row 1 and column 2, goes to cells[1 + 2 * 4], which
        // is cells[9].
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                cells[row + column * 4] = r->get_binaryReader()->ReadSingle();
        TavroEngine::Matrix4x4 m;
        // The copy below fills the whole record, so it must be exactly sixteen floats.
        static_assert(sizeof(m) == sizeof(cells));
        std::memcpy(static_cast<void*>(&m), cells, sizeof(cells));
        return m;
    }
};

// The four bone indices, then the four weights.
template <> struct VaultCodec<TavroEngine::BoneWeight>
{
    // Write picks its overload from the type of each field, while Read fetches four bytes for each
    // of the eight. A field whose type changes width would put every later value out of step.
    static void Write(VaultWriter* w, const TavroEngine::BoneWeight& v)
    {
        System::IO::BinaryWriter* out = w->get_binaryWriter();
        out->Write(v.m_BoneIndex0);
        out->Write(v.m_BoneIndex1);
        out->Write(v.m_BoneIndex2);
        out->Write(v.m_BoneIndex3);
        out->Write(v.m_Weight0);
        out->Write(v.m_Weight1);
        out->Write(v.m_Weight2);
        out->Write(v.m_Weight3);
    }
    static TavroEngine::BoneWeight Read(VaultReader* r)
    {
        System::IO::BinaryReader* in = r->get_binaryReader();
        TavroEngine::BoneWeight v;
        // The indices are read as integers and the weights as floats; both take four bytes, so
        // mixing them up would give wrong values without any length error.
        v.m_BoneIndex0 = in->ReadInt32();
        v.m_BoneIndex1 = in->ReadInt32();
        v.m_BoneIndex2 = in->ReadInt32();
        v.m_BoneIndex3 = in->ReadInt32();
        v.m_Weight0 = in->ReadSingle();
        v.m_Weight1 = in->ReadSingle();
        v.m_Weight2 = in->ReadSingle();
        v.m_Weight3 = in->ReadSingle();
        return v;
    }
};

// A further engine type needs a codec above, a line here and a matching line in the source file,
// which supplies the registration and the Ctor body.
VAULT_VALUE_SERIALISER(VaultVector2Serialiser, TavroEngine::Vector2);
VAULT_VALUE_SERIALISER(VaultVector3Serialiser, TavroEngine::Vector3);
VAULT_VALUE_SERIALISER(VaultVector4Serialiser, TavroEngine::Vector4);
VAULT_VALUE_SERIALISER(VaultQuaternionSerialiser, TavroEngine::Quaternion);
VAULT_VALUE_SERIALISER(VaultColorSerialiser, TavroEngine::Color);
VAULT_VALUE_SERIALISER(VaultColor32Serialiser, TavroEngine::Color32);
VAULT_VALUE_SERIALISER(VaultRectSerialiser, TavroEngine::Rect);
VAULT_VALUE_SERIALISER(VaultBoundsSerialiser, TavroEngine::Bounds);
VAULT_VALUE_SERIALISER(VaultMatrix4x4Serialiser, TavroEngine::Matrix4x4);
VAULT_VALUE_SERIALISER(VaultBoneWeightSerialiser, TavroEngine::BoneWeight);

} // namespace game
