#pragma once
// Engine objects through serialized files the project's own writer makes, for
// the tests of what a class stores and reads back (the program links the
// serialized-file tools).
#include <cstdint>

#include <gtest/gtest.h>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// A file holding the object as its object 1.
inline dynamic_array<uint8_t> WriteObjectFile(Object& object)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, object);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    EXPECT_TRUE(writer.Write(file));
    return file;
}

// A file holding a value stored as an object of the class (older or damaged
// layouts of the class's fields).
template <class Stored>
dynamic_array<uint8_t> WriteStoredValueFile(int32_t classID, const char* className, Stored& stored)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddValue(1, classID, className, stored);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    EXPECT_TRUE(writer.Write(file));
    return file;
}

// Reads the file's object 1 into the target.
inline void ReadObjectFileInto(const dynamic_array<uint8_t>& file, Object& target)
{
    int32_t result = 0;
    SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, result);
    ASSERT_NE(opened, nullptr);
    Object* targets[1] = {&target};
    ReadEveryObjectInto(*opened, targets, 1);
    opened->Release();
}

// A fresh object of the class, not reset.
template <class T> T* CreateScratchObject()
{
    return dynamic_object_cast<T>(CreateObjectOfClass(T::kClassID));
}
