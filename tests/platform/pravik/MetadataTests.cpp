// Images, classes, fields, methods and type descriptors as the bridge sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace
{

// Walks the runtime's reflection calls from assembly to image, class, field, method and type, and
// checks what they report against the fixture's classes. Game and Engine open their assemblies by
// file name in the current domain, and ClassOf supplies the expected class, so a lookup by name
// passes only when it returns the identical pointer. Type names are text the runtime hands over,
// and go through TypeName, which copies and frees them. The fixture's statics are shared by the
// whole process, so the test that writes one puts the old value back.
PravikImage* Game()
{
    return pravik_assembly_get_image(pravik_domain_assembly_open(pravik_domain_get(), "Assembly - Game.dll"));
}
PravikImage* Engine()
{
    return pravik_assembly_get_image(pravik_domain_assembly_open(pravik_domain_get(), "TavroEngine.dll"));
}

// The runtime's buffer belongs to the caller, so the name is copied before pravik_free; without
// the free each call would leak it.
std::string TypeName(PravikType* t)
{
    char* n = pravik_type_get_name(t);
    std::string s = n;
    pravik_free(n);
    return s;
}

TEST(Metadata, ImagesFindTheirOwnClassesOnly)
{
    ASSERT_NE(Game(), nullptr);
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(pravik_domain_assembly_open(pravik_domain_get(), "Missing.dll"), nullptr);
    EXPECT_STREQ(pravik_image_get_name(pravik_get_corlib()), "mscorlib.dll");

    PravikClass* enemy = pravik_class_from_name(Game(), "", "Enemy");
    EXPECT_EQ(enemy, pravik::ClassOf<game::Enemy>());
    // A lookup stays within the image it is given: the same name and namespace that found Enemy in
    // the game's image give null here.
    EXPECT_EQ(pravik_class_from_name(Engine(), "", "Enemy"), nullptr);
    EXPECT_EQ(pravik_class_from_name(Engine(), "TavroEngine", "Object"),
              pravik::ClassOf<TavroEngine::Object>());
    EXPECT_EQ(pravik_class_from_name(pravik_get_corlib(), "System", "Object"),
              pravik::ClassOf<pravik::Object>());
    EXPECT_EQ(pravik_class_from_name(pravik_get_corlib(), "System", "object"), nullptr); // case-sensitive
    EXPECT_EQ(pravik_class_get_image(enemy), Game());
    EXPECT_STREQ(pravik_class_get_assemblyname(enemy), "Assembly - Game.dll");
}

TEST(Metadata, NestedClassesAreFoundThroughTheirOuterClass)
{
    // A nested class is looked up by its outer class's name and its own, joined with a slash. The
    // bare name finds nothing, so a caller has to know the outer class.
    PravikClass* loot = pravik_class_from_name(Game(), "", "Enemy/Loot");
    ASSERT_EQ(loot, pravik::ClassOf<game::Enemy::Loot>());
    EXPECT_EQ(pravik_class_from_name(Game(), "", "Loot"), nullptr);
    EXPECT_EQ(pravik_class_get_declaring_type(loot), pravik::ClassOf<game::Enemy>());
    EXPECT_EQ(pravik_class_get_declaring_type(pravik::ClassOf<game::Enemy>()), nullptr);
    EXPECT_EQ(TypeName(pravik_class_get_type(loot)), "Enemy/Loot");
}

TEST(Metadata, ClassNamesParentsAndKinds)
{
    PravikClass* boss = pravik::ClassOf<game::Boss>();
    EXPECT_STREQ(pravik_class_get_name(boss), "Boss");
    EXPECT_STREQ(pravik_class_get_namespace(boss), "");
    EXPECT_EQ(pravik_class_get_parent(boss), pravik::ClassOf<game::Enemy>());
    EXPECT_EQ(pravik_class_get_parent(pravik::ClassOf<game::Enemy>()),
              pravik::ClassOf<TavroEngine::PravikBehaviour>());
    // The root class has no parent, and this null is what ends a walk up the chain.
    EXPECT_EQ(pravik_class_get_parent(pravik::ClassOf<pravik::Object>()), nullptr);

    struct Row
    {
        PravikClass* klass;
        bool valueType, isEnum, abstract, interface;
    };
    // The kinds overlap: an enum is also a value type and an interface is also abstract, while
    // System::Array is abstract without being an interface.
    const Row rows[] = {
        {pravik::ClassOf<game::Enemy>(), false, false, false, false},
        {pravik::ClassOf<game::Stats>(), true, false, false, false},
        {pravik::ClassOf<game::EnemyKind>(), true, true, false, false},
        {pravik::ClassOf<game::IDamageable>(), false, false, true, true},
        {pravik::ClassOf<int32_t>(), true, false, false, false},
        {pravik::ClassOf<System::Array>(), false, false, true, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(pravik_class_get_name(r.klass));
        EXPECT_EQ(pravik_class_is_valuetype(r.klass), r.valueType);
        EXPECT_EQ(pravik_class_is_enum(r.klass), r.isEnum);
        EXPECT_EQ(pravik_class_is_abstract(r.klass), r.abstract);
        EXPECT_EQ(pravik_class_is_interface(r.klass), r.interface);
    }
    EXPECT_TRUE(pravik_class_get_flags(pravik::ClassOf<game::Enemy::Loot>()) & pravik::kTypeSerializable);
    // The C++ class already begins with the object header and its base fields, so its size is
    // sizeof as it stands; a value type has the header added, as in its boxed form.
    EXPECT_EQ(pravik_class_instance_size(pravik::ClassOf<game::Enemy>()),
              static_cast<int32_t>(sizeof(game::Enemy)));
}

TEST(Metadata, SubclassTestsIncludeInterfacesOnlyWhenAsked)
{
    PravikClass* boss = pravik::ClassOf<game::Boss>();
    PravikClass* damageable = pravik::ClassOf<game::IDamageable>();
    EXPECT_TRUE(pravik_class_is_subclass_of(boss, pravik::ClassOf<TavroEngine::Object>()));
    EXPECT_TRUE(pravik_class_is_subclass_of(boss, boss));
    // The two calls part ways on interfaces: pravik_class_is_subclass_of accepts one that Boss
    // implements, while pravik_class_has_parent looks at base classes alone and refuses it.
    EXPECT_TRUE(pravik_class_is_subclass_of(boss, damageable));
    EXPECT_FALSE(pravik_class_has_parent(boss, damageable));
    EXPECT_TRUE(pravik_class_has_parent(boss, pravik::ClassOf<game::Enemy>()));
    EXPECT_FALSE(pravik_class_is_subclass_of(pravik::ClassOf<game::Enemy>(), boss));
    EXPECT_FALSE(
        pravik_class_is_subclass_of(pravik::ClassOf<game::Stats>(), pravik::ClassOf<TavroEngine::Object>()));
}

TEST(Metadata, EnumsKnowTheirUnderlyingTypeAndNames)
{
    PravikClass* kind = pravik::ClassOf<game::EnemyKind>();
    // An enum reports the type it is stored in, which also sets its size in an array: 4 bytes for
    // EnemyKind and 1 for Tier, checked below. A struct that is no enum gives null.
    EXPECT_EQ(pravik_type_get_type(pravik_class_enum_basetype(kind)), pravik::kTypeI4);
    EXPECT_EQ(pravik_type_get_type(pravik_class_enum_basetype(pravik::ClassOf<game::Tier>())),
              pravik::kTypeU1);
    EXPECT_EQ(pravik_class_enum_basetype(pravik::ClassOf<game::Stats>()), nullptr);
    EXPECT_EQ(pravik_class_get_parent(kind), pravik_class_from_name(pravik_get_corlib(), "System", "Enum"));
    const char* name;
    int64_t value;
    // The index counts the names in order and is not the value: index 2 is Boss, whose value is 5.
    // Index 3 is past the last name, and false is the signal to stop.
    ASSERT_TRUE(pravik_class_get_enum_value(kind, 2, &name, &value));
    EXPECT_STREQ(name, "Boss");
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(pravik_class_get_enum_value(kind, 3, &name, &value));
    EXPECT_EQ(pravik_class_array_element_size(kind), 4);
    EXPECT_EQ(pravik_class_array_element_size(pravik::ClassOf<game::Tier>()), 1);
}

TEST(Metadata, FieldsComeInDeclarationOrderWithTypesOffsetsAndAttributes)
{
    PravikClass* enemy = pravik::ClassOf<game::Enemy>();
    struct Row
    {
        const char* name;
        int typeCode;
        bool isStatic;
    };
    // An enum field carries the value type code, not that of its underlying integer, so m_Kind is
    // told from a struct such as m_Stats only through its class.
    const Row expected[] = {
        {"m_Health", pravik::kTypeI4, false},         {"m_Speed", pravik::kTypeR4, false},
        {"m_Kind", pravik::kTypeValueType, false},    {"m_Name", pravik::kTypeString, false},
        {"m_Loot", pravik::kTypeClass, false},        {"m_Stats", pravik::kTypeValueType, false},
        {"m_Waypoints", pravik::kTypeSzArray, false}, {"s_Spawned", pravik::kTypeI4, true},
        {"s_Last", pravik::kTypeClass, true},
    };
    // The iterator starts as null and the runtime moves it on at each call, until a null field
    // ends the walk.
    void* iter = nullptr;
    size_t i = 0;
    while (PravikField* f = pravik_class_get_fields(enemy, &iter))
    {
        // A field too many stops the test here, before expected is read past its end; a field too
        // few is caught by the count after the loop.
        ASSERT_LT(i, std::size(expected));
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(pravik_field_get_name(f), expected[i].name);
        EXPECT_EQ(pravik_type_get_type(pravik_field_get_type(f)), expected[i].typeCode);
        EXPECT_EQ((pravik_field_get_flags(f) & pravik::kFieldStatic) != 0, expected[i].isStatic);
        EXPECT_EQ(pravik_field_get_parent(f), enemy);
        ++i;
    }
    EXPECT_EQ(i, std::size(expected));

    auto* e = pravik::New<game::Enemy>();
    PravikField* health = pravik_class_get_field_from_name(enemy, "m_Health");
    // Offsets count from the start of the object, header included, so adding one to the object's
    // address must land on the C++ member itself.
    EXPECT_EQ(reinterpret_cast<char*>(e) + pravik_field_get_offset(health),
              reinterpret_cast<char*>(&e->m_Health));
    EXPECT_TRUE(pravik_field_get_flags(health) == pravik::kFieldPublic);
    EXPECT_EQ(pravik_class_get_field_from_name(enemy, "m_InstanceID"), nullptr); // declared by a base
    PravikClass* serialize = pravik::ClassOf<TavroEngine::SerializeField>();
    EXPECT_TRUE(pravik_field_has_attribute(pravik_class_get_field_from_name(enemy, "m_Speed"), serialize));
    EXPECT_FALSE(pravik_field_has_attribute(health, serialize));
    // One call serves both shapes of type: for the enum it gives the enum's own class, for the
    // array below the class of its elements.
    PravikClass* kindClass = pravik_type_get_class_or_element_class(
        pravik_field_get_type(pravik_class_get_field_from_name(enemy, "m_Kind")));
    EXPECT_EQ(kindClass, pravik::ClassOf<game::EnemyKind>());
    PravikClass* waypointElement = pravik_type_get_class_or_element_class(
        pravik_field_get_type(pravik_class_get_field_from_name(enemy, "m_Waypoints")));
    EXPECT_EQ(waypointElement, pravik::ClassOf<int32_t>());
}

TEST(Metadata, StaticFieldsReadAndWriteThroughTheirStorage)
{
    PravikField* spawned = pravik_class_get_field_from_name(pravik::ClassOf<game::Enemy>(), "s_Spawned");
    int32_t before = 0;
    // The value is copied into the caller's buffer, which must be as large as the field. The C++
    // static is the same storage, so the later write through the runtime shows in it at once.
    pravik_field_static_get_value(spawned, &before);
    EXPECT_EQ(before, game::Enemy::s_Spawned);
    int32_t value = 77;
    pravik_field_static_set_value(spawned, &value);
    EXPECT_EQ(game::Enemy::s_Spawned, 77);
    // The static outlives this test, and later tests in the process would otherwise find 77 in it.
    pravik_field_static_set_value(spawned, &before);
}

TEST(Metadata, MethodsComeInDeclarationOrderWithSignatures)
{
    PravikClass* enemy = pravik::ClassOf<game::Enemy>();
    std::vector<std::string> names;
    void* iter = nullptr;
    while (PravikMethod* m = pravik_class_get_methods(enemy, &iter))
        names.push_back(pravik_method_get_name(m));
    // Overloads are listed one by one, so Heal appears twice, and the speed getter appears as the
    // method get_speed. Comparing whole vectors pins the order as well as the names.
    std::vector<std::string> expected = {".ctor",    "TakeDamage", "Describe",  "Heal",    "Heal",
                                         "Add",      "Explode",    "get_speed", "SetKind", "FillStats",
                                         "GetStats", "Patrol",     "NoteSpawn"};
    EXPECT_EQ(names, expected);

    PravikMethod* add = pravik_class_get_method_from_name(enemy, "Add", 2);
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(pravik_method_is_instance(add));
    EXPECT_EQ(pravik_method_get_param_count_api(add), 2);
    EXPECT_EQ(pravik_type_get_type(pravik_method_get_param(add, 1)), pravik::kTypeI4);
    // Parameters count from 0, so for the two of Add index 2 is the first past the end, and it
    // gives null.
    EXPECT_EQ(pravik_method_get_param(add, 2), nullptr);
    EXPECT_EQ(pravik_type_get_type(pravik_method_get_return_type(add)), pravik::kTypeI4);
    EXPECT_EQ(pravik_method_get_class(add), enemy);

    // A count of -1 matches any number of parameters, so the order of declaration decides which
    // Heal comes back, and swapping the two would change the answer.
    PravikMethod* heal = pravik_class_get_method_from_name(enemy, "Heal", -1);
    EXPECT_EQ(pravik_type_get_type(pravik_method_get_param(heal, 0)), pravik::kTypeI4); // first declared
    PravikMethod* fill = pravik_class_get_method_from_name(enemy, "FillStats", 1);
    // A reference parameter shows both in the flag and in the code, where kTypeByRef stands in
    // place of the code of the type referred to.
    EXPECT_TRUE(pravik_type_is_byref(pravik_method_get_param(fill, 0)));
    EXPECT_EQ(pravik_type_get_type(pravik_method_get_param(fill, 0)), pravik::kTypeByRef);
    PravikMethod* patrol = pravik_class_get_method_from_name(enemy, "Patrol", 1);
    EXPECT_EQ(TypeName(pravik_method_get_return_type(patrol)), "System.Collections.IEnumerator");
    EXPECT_EQ(pravik_type_get_type(
                  pravik_method_get_return_type(pravik_class_get_method_from_name(enemy, "Explode", 0))),
              pravik::kTypeVoid);
    // The access level shares the flags with other bits, so it is masked out first and then
    // compared for equality.
    EXPECT_EQ(pravik_method_get_flags(patrol) & pravik::kMethodAccessMask, pravik::kMethodPrivate);
}

TEST(Metadata, TypeCodesFollowTheStandardNumbering)
{
    struct Row
    {
        PravikClass* klass;
        int code;
        const char* name;
    };
    // With the codes written as numbers, a renumbering of the kType constants fails here, where a
    // comparison with those constants would simply follow it.
    const Row rows[] = {
        {pravik::ClassOf<bool>(), 2, "System.Boolean"},
        {pravik::ClassOf<char16_t>(), 3, "System.Char"},
        {pravik::ClassOf<int8_t>(), 4, "System.SByte"},
        {pravik::ClassOf<uint8_t>(), 5, "System.Byte"},
        {pravik::ClassOf<int16_t>(), 6, "System.Int16"},
        {pravik::ClassOf<uint16_t>(), 7, "System.UInt16"},
        {pravik::ClassOf<int32_t>(), 8, "System.Int32"},
        {pravik::ClassOf<uint32_t>(), 9, "System.UInt32"},
        {pravik::ClassOf<int64_t>(), 10, "System.Int64"},
        {pravik::ClassOf<uint64_t>(), 11, "System.UInt64"},
        {pravik::ClassOf<float>(), 12, "System.Single"},
        {pravik::ClassOf<double>(), 13, "System.Double"},
        {pravik::ClassOf<System::String>(), 14, "System.String"},
        {pravik::ClassOf<game::Stats>(), 17, "Stats"},
        {pravik::ClassOf<game::Enemy>(), 18, "Enemy"},
        {pravik::ClassOf<pravik::IntPtr>(), 24, "System.IntPtr"},
        {pravik::ClassOf<pravik::Object>(), 28, "System.Object"},
        {pravik::ClassOf<pravik::Array<float>>(), 29, "System.Single[]"},
        {pravik::ClassOf<pravik::Array<game::Enemy*>>(), 29, "Enemy[]"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        PravikType* t = pravik_class_get_type(r.klass);
        EXPECT_EQ(pravik_type_get_type(t), r.code);
        EXPECT_EQ(TypeName(t), r.name);
        // Both array rows share code 29, so the code alone cannot tell them apart; the way back
        // from the type must still reach each one's own class.
        EXPECT_EQ(pravik_class_from_type(t), r.klass);
    }
}

TEST(Metadata, ArrayClassesAreUniquePerElementAndKnowTheirElementSize)
{
    struct Row
    {
        PravikClass* element;
        int size;
    };
    // Values lie in the array at their own size, classes as 8-byte references. Stats comes to 8 as
    // an int and a float, Enemy and String as pointers, whatever their instances measure.
    const Row rows[] = {
        {pravik::ClassOf<uint8_t>(), 1},        {pravik::ClassOf<int16_t>(), 2},
        {pravik::ClassOf<float>(), 4},          {pravik::ClassOf<double>(), 8},
        {pravik::ClassOf<game::Stats>(), 8},    {pravik::ClassOf<game::Enemy>(), 8},
        {pravik::ClassOf<System::String>(), 8},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(pravik_class_get_name(r.element));
        PravikClass* arrayClass = pravik_array_class_get(r.element, 1);
        // Classes are compared by address, so asking twice must give one pointer; a new class for
        // each call would make two arrays of the same element look unrelated.
        EXPECT_EQ(arrayClass, pravik_array_class_get(r.element, 1));
        EXPECT_EQ(pravik_array_element_size(arrayClass), r.size);
        // This call takes the element's class and the one above takes the array's; both must give
        // the same size.
        EXPECT_EQ(pravik_class_array_element_size(r.element), r.size);
        EXPECT_EQ(pravik_type_get_class_or_element_class(pravik_class_get_type(arrayClass)), r.element);
        // For an array this call gives the element's type, so an answer other than null does not
        // prove that a class is an enum.
        EXPECT_EQ(pravik_class_enum_basetype(arrayClass), pravik_class_get_type(r.element));
    }
}

} // namespace
