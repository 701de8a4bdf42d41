/*
 * Keeps the process-wide registry of class records and answers lookups, type relations and names
 * from it. Registration chains a record into a global list and its image's list. Parent and
 * declaring-class links are resolved later, the first time something passes the record through
 * Linked, so code that reads those links calls Linked first. One mutex guards changes to the
 * registry. Array classes are built on demand from their element class, and the relation and name
 * functions then walk the parent, interface, element and declaring-class links.
 */
#include "platform/pravik/Metadata.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "platform/pravik/Array.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/Object.h"

namespace pravik
{

namespace
{

// Registration runs during static initialisation, so the registry is plain
// static data: a fixed pool of images and an intrusive list of classes.
constexpr int kMaxImages = 32;
// Entries are appended and never moved or removed, so an ImageInfo pointer handed out stays valid.
ImageInfo g_images[kMaxImages];
int g_imageCount = 0;
// Newest first. Array classes and generic instances are chained here too, although no image lists
// them.
ClassInfo* g_firstRegistered = nullptr;
// Recursive because the lock is taken again by a thread that holds it: EnsureLinked and
// ArrayClassOf call class getters while locked, and resolving one class may link another. The
// function-local static is built on first call, so static initialisers can use it in whatever
// order they run.
std::recursive_mutex& RegistryMutex()
{
    static std::recursive_mutex m;
    return m;
}
// Addresses of linked classes. A class that is registered but not yet linked is absent.
std::unordered_set<const void*>& KnownClasses()
{
    static std::unordered_set<const void*> s;
    return s;
}

// The caller holds the registry mutex. The name pointer is stored, not copied, so the string must
// outlive the registry. Returns null once all kMaxImages entries are taken by other names.
ImageInfo* FindOrAddImage(const char* name)
{
    for (int i = 0; i < g_imageCount; ++i)
    {
        if (std::strcmp(g_images[i].name, name) == 0)
            return &g_images[i];
    }
    if (g_imageCount == kMaxImages)
        return nullptr;
    g_images[g_imageCount] = ImageInfo{name, nullptr, nullptr};
    return &g_images[g_imageCount++];
}

void AddToImage(ClassInfo* klass)
{
    ImageInfo* image = FindOrAddImage(klass->decl.image);
    klass->image = image;
    if (!image || klass->shape.genericDefinition)
        return; // instances are not listed
    // Appending at the tail keeps registration order, which is also the order in which lookups
    // meet the classes.
    if (image->lastClass)
    {
        image->lastClass->nextInImage = klass;
    }
    else
    {
        image->firstClass = klass;
    }
    image->lastClass = klass;
}

} // namespace

void RegisterClass(ClassInfo* klass)
{
    std::lock_guard lock(RegistryMutex());
    // A non-null image marks a class that is already chained; chaining it twice would corrupt both
    // lists.
    if (klass->image)
        return;
    klass->nextRegistered = g_firstRegistered;
    g_firstRegistered = klass;
    AddToImage(klass);
}

void EnsureLinked(ClassInfo* klass)
{
    std::lock_guard lock(RegistryMutex());
    // Another thread may have linked the class between the caller's unlocked check and this lock.
    if (klass->linked.load(std::memory_order_relaxed))
        return;
    // A class that was never passed to RegisterClass joins the registry here, on first use.
    if (!klass->image)
    {
        klass->nextRegistered = g_firstRegistered;
        g_firstRegistered = klass;
        AddToImage(klass);
    }
    klass->byval = TypeInfo{klass, false};
    klass->byref = TypeInfo{klass, true};
    for (FieldInfo& f : klass->decl.fields)
        f.parent = klass;
    for (MethodInfo& m : klass->decl.methods)
        m.klass = klass;
    KnownClasses().insert(klass);
    // Mark before resolving links: a parent or enclosing class may refer back.
    klass->linked.store(true, std::memory_order_release);
    klass->parent = klass->decl.parent ? klass->decl.parent() : nullptr;
    klass->declaringType = klass->decl.declaringType ? klass->decl.declaringType() : nullptr;
}

// Compares the address only and never dereferences it, so any pointer value may be asked about.
bool IsKnownClass(const void* maybeClass)
{
    std::lock_guard lock(RegistryMutex());
    return KnownClasses().count(maybeClass) != 0;
}

void SnapshotKnownClasses(void* out)
{
    std::lock_guard lock(RegistryMutex());
    *static_cast<std::unordered_set<const void*>*>(out) = KnownClasses();
}

// Matches the full name or the name without its extension: "mscorlib" has length 8, its 8
// characters match "mscorlib.dll", and what follows in the stored name is ".dll". The prefix match
// comes first because it proves the stored name is long enough to read from that offset.
ImageInfo* FindImage(const char* name)
{
    if (!name)
        return nullptr;
    std::lock_guard lock(RegistryMutex());
    size_t len = std::strlen(name);
    for (int i = 0; i < g_imageCount; ++i)
    {
        const char* n = g_images[i].name;
        if (std::strcmp(n, name) == 0)
            return &g_images[i];
        // An assembly may be named without its ".dll".
        if (std::strncmp(n, name, len) == 0 && std::strcmp(n + len, ".dll") == 0)
            return &g_images[i];
    }
    return nullptr;
}

ImageInfo* CorlibImage()
{
    std::lock_guard lock(RegistryMutex());
    return FindOrAddImage("mscorlib.dll");
}

namespace
{

// The name is given with a length because it may be a middle part of "A/B/C", ended by a slash and
// not a NUL. Testing the declaration's getter first avoids linking top-level classes just to
// reject them.
ClassInfo* FindNested(ClassInfo* outer, const char* name, size_t len)
{
    for (ClassInfo* k = outer->image ? outer->image->firstClass : nullptr; k; k = k->nextInImage)
    {
        if (k->decl.declaringType && Linked(k)->declaringType == outer && std::strlen(k->decl.name) == len &&
            std::strncmp(k->decl.name, name, len) == 0)
        {
            return k;
        }
    }
    return nullptr;
}

} // namespace

// Finds the outermost class by namespace and name, then descends one nested class per slash. For
// "Outer/Inner" outerLen is 5, and the loop then looks for the 5 characters of "Inner" among
// classes declared in Outer. Array classes and generic instances are not found, as images do not
// list them. The result is linked.
ClassInfo* FindClass(ImageInfo* image, const char* nameSpace, const char* name)
{
    if (!image || !name)
        return nullptr;
    if (!nameSpace)
        nameSpace = "";
    // "Outer/Inner" names a nested class.
    const char* slash = std::strchr(name, '/');
    size_t outerLen = slash ? static_cast<size_t>(slash - name) : std::strlen(name);
    ClassInfo* found = nullptr;
    {
        std::lock_guard lock(RegistryMutex());
        for (ClassInfo* k = image->firstClass; k; k = k->nextInImage)
        {
            // Lengths must be equal as well, or "List" would also match a class named "ListNode".
            if (!k->decl.declaringType && std::strlen(k->decl.name) == outerLen &&
                std::strncmp(k->decl.name, name, outerLen) == 0 &&
                std::strcmp(k->decl.nameSpace, nameSpace) == 0)
            {
                found = k;
                break;
            }
        }
    }
    // A part that is not found leaves found null, which ends the descent and makes the whole
    // lookup fail.
    while (found && slash)
    {
        const char* part = slash + 1;
        slash = std::strchr(part, '/');
        size_t len = slash ? static_cast<size_t>(slash - part) : std::strlen(part);
        found = FindNested(Linked(found), part, len);
    }
    return found ? Linked(found) : nullptr;
}

ClassInfo* FindClassAnywhere(const char* nameSpace, const char* name)
{
    ImageInfo* corlib = CorlibImage();
    if (ClassInfo* k = FindClass(corlib, nameSpace, name))
        return k;
    int count;
    {
        std::lock_guard lock(RegistryMutex());
        count = g_imageCount;
    }
    // Only images present when the count was read are searched, in the order they were added.
    for (int i = 0; i < count; ++i)
    {
        if (&g_images[i] == corlib)
            continue;
        if (ClassInfo* k = FindClass(&g_images[i], nameSpace, name))
            return k;
    }
    return nullptr;
}

// The visitor runs without the registry lock held by this function and may receive classes that
// are not linked yet, whose parent is still null. Classes registered during the walk are not
// visited.
void ForEachClass(void (*visit)(ClassInfo* klass, void* user), void* user)
{
    ClassInfo* first;
    {
        std::lock_guard lock(RegistryMutex());
        first = g_firstRegistered;
    }
    // The list only grows at its head, so walking from a snapshot is safe.
    for (ClassInfo* k = first; k; k = k->nextRegistered)
        visit(k, user);
}

// ---- arrays ---------------------------------------------------------------------

ClassInfo* ArrayBaseClass();

ClassInfo* ArrayClassOf(ClassInfo* element)
{
    Linked(element);
    if (ClassInfo* a = element->arrayClass.load(std::memory_order_acquire))
        return a;
    // The second check under the lock ensures that racing threads end up with one array class per
    // element class, so array types can be compared by address.
    std::lock_guard lock(RegistryMutex());
    if (ClassInfo* a = element->arrayClass.load(std::memory_order_relaxed))
        return a;
    // The name shares the class's block of the collector's uncollectable
    // heap: a block of the C heap that only the collector's heap points to
    // looks lost to the leak checker, which does not scan that heap.
    size_t nameLen = std::strlen(element->decl.name) + 3;
    // The extra 3 bytes hold "[]" and the NUL: "Int32" needs 5 + 3 = 8. The name starts right
    // after the ClassInfo in the same block.
    void* memory = gc::AllocUncollectable(sizeof(ClassInfo) + nameLen);
    char* name = static_cast<char*>(memory) + sizeof(ClassInfo);
    std::snprintf(name, nameLen, "%s[]", element->decl.name);
    ClassDecl d;
    d.image = element->decl.image;
    d.nameSpace = element->decl.nameSpace;
    d.name = name;
    d.parent = &ArrayBaseClass;
    d.flags = kTypePublic | kTypeSealed | kTypeSerializable;
    ClassShape s;
    s.kind = ClassKind::Array;
    s.instanceSize = sizeof(System::Array);
    s.elementType = kTypeSzArray;
    // Only arrays of plain values may skip scanning; references must be seen.
    s.pointerFree = IsValueType(element) && element->shape.pointerFree;
    s.construct = &ConstructInPlace<System::Array>;
    ClassInfo* a = ::new (memory) ClassInfo(d, s);
    a->elementClass = element;
    a->image = element->image;
    a->nextRegistered = g_firstRegistered;
    g_firstRegistered = a;
    a->byval = TypeInfo{a, false};
    a->byref = TypeInfo{a, true};
    KnownClasses().insert(a);
    a->linked.store(true, std::memory_order_release);
    a->parent = ArrayBaseClass();
    // Published last, so that a thread reading arrayClass without the lock finds the parent and
    // the other fields already set.
    element->arrayClass.store(a, std::memory_order_release);
    return a;
}

// ---- kinds and relations ------------------------------------------------------

uint8_t ElementTypeOf(ClassInfo* klass)
{
    if (klass->shape.elementType)
        return klass->shape.elementType;
    // Tested before the kind, so an instance of a generic value type reports kTypeGenericInst and
    // not kTypeValueType.
    if (klass->shape.genericDefinition)
        return kTypeGenericInst;
    switch (klass->shape.kind)
    {
    case ClassKind::Array:
        return kTypeSzArray;
    case ClassKind::ValueType:
    case ClassKind::Enum:
        return kTypeValueType;
    case ClassKind::GenericParameter:
        return kTypeVar;
    default:
        return kTypeClass;
    }
}

bool IsValueType(ClassInfo* klass)
{
    return klass->shape.kind == ClassKind::ValueType || klass->shape.kind == ClassKind::Enum;
}

bool IsReferenceType(ClassInfo* klass)
{
    return !IsValueType(klass) && ElementTypeOf(klass) != kTypeVoid;
}

// Bytes one element takes in an array of klass: the raw, unboxed size for value types, 0 for void,
// otherwise the size of a 64-bit reference.
uint32_t ArrayElementSize(ClassInfo* klass)
{
    Linked(klass);
    if (IsValueType(klass))
        return klass->shape.unboxedSize;
    if (ElementTypeOf(klass) == kTypeVoid)
        return 0;
    return 8;
}

namespace
{

// Searches the interfaces klass declares and, recursively, those they extend. It ignores base
// classes, so IsAssignableFrom calls it for each class up the parent chain.
bool Implements(ClassInfo* klass, ClassInfo* iface)
{
    for (ClassGetter g : klass->decl.interfaces)
    {
        ClassInfo* i = g();
        if (i == iface || Implements(i, iface))
            return true;
    }
    return false;
}

} // namespace

// A class counts as its own parent here: HasParent(k, k) is true.
bool HasParent(ClassInfo* klass, ClassInfo* parent)
{
    for (ClassInfo* k = klass; k; k = Linked(k)->parent)
    {
        if (k == parent)
            return true;
    }
    return false;
}

bool IsAssignableFrom(ClassInfo* target, ClassInfo* source)
{
    if (!target || !source)
        return false;
    if (target == source)
        return true;
    Linked(target);
    Linked(source);
    if (target->shape.kind == ClassKind::Interface)
    {
        for (ClassInfo* k = source; k; k = Linked(k)->parent)
        {
            if (k == target || Implements(k, target))
                return true;
        }
        return false;
    }
    if (target->shape.kind == ClassKind::Array && source->shape.kind == ClassKind::Array)
    {
        ClassInfo* te = target->elementClass;
        ClassInfo* se = source->elementClass;
        // Arrays convert when their elements do, but only between reference types: string[] fits
        // object[], while int[] does not because its elements are raw values. Nested arrays
        // recurse, so string[][] fits object[][].
        return te == se || (IsReferenceType(te) && IsReferenceType(se) && IsAssignableFrom(te, se));
    }
    return HasParent(source, target);
}

bool HasAttribute(std::span<const AttributeDecl> attributes, ClassInfo* attributeClass)
{
    for (const AttributeDecl& a : attributes)
    {
        // An attribute also matches when its class derives from attributeClass or implements it as
        // an interface.
        if (IsAssignableFrom(attributeClass, a.klass()))
            return true;
    }
    return false;
}

// ---- names --------------------------------------------------------------------

namespace
{

void AppendClassName(std::string& out, ClassInfo* klass, char nestedSeparator)
{
    Linked(klass);
    if (klass->shape.kind == ClassKind::Array)
    {
        // Built from the element class because the array's own name, such as "Inner[]", lacks the
        // enclosing class.
        AppendClassName(out, klass->elementClass, nestedSeparator);
        out += "[]";
        return;
    }
    // Only the outermost class contributes a namespace; nested ones get their prefix from the
    // declaring class.
    if (klass->declaringType)
    {
        AppendClassName(out, klass->declaringType, nestedSeparator);
        out += nestedSeparator;
    }
    else if (klass->decl.nameSpace[0])
    {
        out += klass->decl.nameSpace;
        out += '.';
    }
    out += klass->decl.name;
    if (klass->shape.genericDefinition && !klass->shape.genericArguments.empty())
    {
        out += '<';
        bool first = true;
        for (ClassGetter g : klass->shape.genericArguments)
        {
            if (!first)
                out += ',';
            first = false;
            AppendClassName(out, g(), nestedSeparator);
        }
        out += '>';
    }
}

} // namespace

// Adds to the text already in out, which must be NUL-terminated on entry. With capacity 16 and 7
// characters present, 9 bytes remain, so at most 8 characters are added before the NUL. A null
// type adds nothing.
void AppendTypeName(const TypeInfo* type, char* out, size_t capacity, char nestedSeparator)
{
    if (!out || capacity == 0)
        return;
    std::string name;
    if (type && type->klass)
    {
        AppendClassName(name, type->klass, nestedSeparator);
        if (type->byRef)
            name += '&';
    }
    size_t used = std::strlen(out);
    if (used >= capacity)
        return;
    std::snprintf(out + used, capacity - used, "%s", name.c_str());
}

} // namespace pravik
