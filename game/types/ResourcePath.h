#pragma once
// Resource-path values: a path text with its folder and file-name parts.
// ResourcePath knows its folder; ResourceFileName only its file name;
// ResourceName its file name with a fixed fragment removed. General-purpose
// types of the game's image; the running game does not depend on them.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class ResourcePath : public pravik::Object
{
    PRAVIK_OBJECT(ResourcePath, pravik::Object)
public:
    void Ctor() { path = System::String::Empty(); }
    void Ctor(System::String* value) { path = value; }

    // The text before the last "/", or the empty text without one.
    System::String* get_Folder();
    System::String* get_Path() { return path; }
    // The last "/"-part of the value.
    static System::String* GetFileName(System::String* value);
    static ResourcePath* op_Implicit(System::String* value) { return pravik::New<ResourcePath>(value); }

    System::String* path;
};

class DerivedResourcePath final : public ResourcePath
{
    PRAVIK_OBJECT(DerivedResourcePath, ResourcePath)
public:
    void Ctor() { ResourcePath::Ctor(); }
};

class ResourceFileName final : public pravik::Object
{
    PRAVIK_OBJECT(ResourceFileName, pravik::Object)
public:
    void Ctor() { path = System::String::Empty(); }
    void Ctor(System::String* value) { path = value; }

    System::String* get_Path() { return path; }
    static System::String* GetFileName(System::String* value) { return ResourcePath::GetFileName(value); }
    static ResourceFileName* op_Implicit(System::String* value)
    {
        return pravik::New<ResourceFileName>(value);
    }

    System::String* path;
};

class ResourceName final : public pravik::Object
{
    PRAVIK_OBJECT(ResourceName, pravik::Object)
public:
    // Removed from a name wherever it occurs.
    static constexpr const char* kRemovedFragment = "@2x";

    void Ctor() { path = System::String::Empty(); }
    void Ctor(System::String* value) { path = value; }

    System::String* get_Path() { return path; }
    static System::String* GetName(System::String* value);
    static ResourceName* op_Implicit(System::String* value) { return pravik::New<ResourceName>(value); }

    System::String* path;
};

} // namespace game
