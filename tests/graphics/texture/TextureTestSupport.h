#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// A recording device as the current one, on capabilities a test can change:
// full non-power-of-two support, 4096-pixel textures and volume textures
// unless the test says otherwise.
class TextureTestDevice
{
public:
    TextureTestDevice();
    ~TextureTestDevice();

    GraphicsCapabilities& Caps() { return m_Caps.Get(); }
    RecordingGfxDevice& Device() { return *m_Device; }
    // The arguments of every call of that name, in order.
    std::vector<std::string> Arguments(const std::string& name) const;

private:
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device;
    ScopedCurrentGfxDevice* m_Current;
};

// An engine object of the test's, deleted at the end of its scope.
template <class T> class TestObject
{
public:
    TestObject() : m_Object(static_cast<T*>(CreateObjectOfClass(T::kClassID))) {}
    ~TestObject() { DeleteObjectLocked(m_Object); }
    TestObject(const TestObject&) = delete;
    TestObject& operator=(const TestObject&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* Get() const { return m_Object; }

private:
    T* m_Object;
};

// A serialized file holding one object (local identifier 1).
template <class T> std::vector<uint8_t> FileWithObject(T& object, bool bigEndian = false)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    writer.AddValue(1, T::kClassID, T::GetClassStringStatic(), object);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads object 1 of the file into object; false when the file does not open
// or the data was corrupt.
bool ReadObjectFromFile(const uint8_t* bytes, size_t size, Object& object);
inline bool ReadObjectFromFile(const std::vector<uint8_t>& bytes, Object& object)
{
    return ReadObjectFromFile(bytes.data(), bytes.size(), object);
}

// The bytes of the texture's pixel data (empty without data).
std::vector<uint8_t> PixelBytes(const Texture2D& texture);
// Fills a texture's pixel bytes with a counting pattern.
void FillPattern(Texture2D& texture, uint8_t seed = 1);
