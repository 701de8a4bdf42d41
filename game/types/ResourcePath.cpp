/*
 * Cuts path texts at their last "/" and registers the path classes. Each operation converts the
 * managed string to UTF-8, works on that copy and returns a managed string, so the input stays
 * unchanged. GetName builds on GetFileName: the folder goes first, then the fragment.
 */
#include "game/types/ResourcePath.h"

#include <string>

#include "platform/pravik/Cast.h"

namespace game
{

using System::String;

// "a/b/c.png" gives "a/b". Both "c.png" and "/c.png" give the empty text, the latter because
// nothing stands before its slash.
String* ResourcePath::get_Folder()
{
    const std::string text = String::ToUtf8(path);
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? String::Empty() : String::New(text.substr(0, slash));
}

// "a/b/c.png" gives "c.png", and a text without a slash comes back whole. For "a/b/" the cut
// starts at the very end of the text, which substr allows, and the result is empty.
String* ResourcePath::GetFileName(String* value)
{
    const std::string text = String::ToUtf8(pravik::NotNull(value));
    const size_t slash = text.rfind('/');
    return String::New(slash == std::string::npos ? text : text.substr(slash + 1));
}

String* ResourceName::GetName(String* value)
{
    std::string name = String::ToUtf8(ResourcePath::GetFileName(value));
    const std::string fragment = kRemovedFragment;
    // The search resumes at the cut itself, not behind it, so that adjacent fragments both go:
    // "a@2x@2x" becomes "a@2x", then "a". Each pass shortens the name, so the loop ends.
    for (size_t at = name.find(fragment); at != std::string::npos; at = name.find(fragment, at))
        name.erase(at, fragment.size());
    return String::New(name);
}

namespace
{
pravik::FieldInfo kPathFields[] = {PRAVIK_FIELD(ResourcePath, path, pravik::kFieldPrivate)};
pravik::MethodInfo kPathMethods[] = {
    PRAVIK_CTOR(ResourcePath, kPublicMethod),
    PRAVIK_METHOD(ResourcePath, get_Folder, kAccessorMethod),
    PRAVIK_METHOD(ResourcePath, get_Path, kAccessorMethod),
    PRAVIK_METHOD(ResourcePath, GetFileName, kStaticMethod),
    PRAVIK_METHOD(ResourcePath, op_Implicit, kStaticAccessor),
};
// Only the constructor is listed; the path field and the accessors are registered with the base
// class, ResourcePath.
pravik::MethodInfo kDerivedMethods[] = {PRAVIK_CTOR(DerivedResourcePath, kPublicMethod)};
// ResourceFileName and ResourceName do not derive from ResourcePath, so each registers a path
// field of its own.
pravik::FieldInfo kFileNameFields[] = {PRAVIK_FIELD(ResourceFileName, path, pravik::kFieldPrivate)};
pravik::MethodInfo kFileNameMethods[] = {
    PRAVIK_CTOR(ResourceFileName, kPublicMethod),
    PRAVIK_METHOD(ResourceFileName, get_Path, kAccessorMethod),
    PRAVIK_METHOD(ResourceFileName, GetFileName, kStaticMethod),
    PRAVIK_METHOD(ResourceFileName, op_Implicit, kStaticAccessor),
};
pravik::FieldInfo kNameFields[] = {PRAVIK_FIELD(ResourceName, path, pravik::kFieldPrivate)};
pravik::MethodInfo kNameMethods[] = {
    PRAVIK_CTOR(ResourceName, kPublicMethod),
    PRAVIK_METHOD(ResourceName, get_Path, kAccessorMethod),
    PRAVIK_METHOD(ResourceName, GetName, kStaticMethod),
    PRAVIK_METHOD(ResourceName, op_Implicit, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(ResourcePath, {.image = kGameImage,
                                   .name = "ResourcePath",
                                   .fields = kPathFields,
                                   .methods = kPathMethods});
PRAVIK_DEFINE_CLASS(DerivedResourcePath,
                    {.image = kGameImage, .name = "DerivedResourcePath", .methods = kDerivedMethods});
PRAVIK_DEFINE_CLASS(ResourceFileName, {.image = kGameImage,
                                       .name = "ResourceFileName",
                                       .fields = kFileNameFields,
                                       .methods = kFileNameMethods});
PRAVIK_DEFINE_CLASS(ResourceName, {.image = kGameImage,
                                   .name = "ResourceName",
                                   .fields = kNameFields,
                                   .methods = kNameMethods});

} // namespace game
