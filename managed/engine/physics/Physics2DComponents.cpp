/*
 * Describes the 2-D body, collider and material classes to the runtime and forwards their members
 * to engine bindings. The C++ objects are used as handles: each method passes this as the first
 * argument, and no value is cached, checked or converted on the way. Vectors that are read come
 * back through a local variable, while scalars and object pointers are returned directly. The
 * method tables must be defined before the class definitions that refer to them.
 */
#include "managed/engine/physics/Physics2DComponents.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// The first template type is the object the call acts on. The signature text does not list it for
// instance methods, so this text shows one parameter where the template has two. The getter
// returns void and writes its vector through the reference.
Binding<void(Rigidbody2D*, Vector2&)>
    s_BodyPosition("TavroEngine.Rigidbody2D::INTERNAL_get_position(TavroEngine.Vector2&)");
Binding<void(Rigidbody2D*, Vector2&)>
    s_GetBodyVelocity("TavroEngine.Rigidbody2D::INTERNAL_get_velocity(TavroEngine.Vector2&)");
Binding<void(Rigidbody2D*, Vector2&)>
    s_SetBodyVelocity("TavroEngine.Rigidbody2D::INTERNAL_set_velocity(TavroEngine.Vector2&)");
// A scalar needs no reference, so the getter returns it directly and the text names the plain
// property accessor without the INTERNAL_ prefix.
Binding<float(Rigidbody2D*)> s_GetBodyMass("TavroEngine.Rigidbody2D::get_mass()");
Binding<void(Rigidbody2D*, float)> s_SetBodyMass("TavroEngine.Rigidbody2D::set_mass(System.Single)");
Binding<void(Rigidbody2D*)> s_BodySleep("TavroEngine.Rigidbody2D::Sleep()");
// Here the text does list the body as its first parameter, unlike the neighbouring bindings. Both
// spellings take the same leading this argument in C++, so the difference shows up in the text
// alone.
Binding<void(Rigidbody2D*, Vector2&, ForceMode2D)>
    s_BodyAddForce("TavroEngine.Rigidbody2D::INTERNAL_CALL_AddForce(TavroEngine.Rigidbody2D,TavroEngine."
                   "Vector2&,TavroEngine.ForceMode2D)");
// Torque is a single float in 2-D, so it goes by value and keeps the plain method name, where the
// force vector needs the INTERNAL_CALL_ form.
Binding<void(Rigidbody2D*, float, ForceMode2D)>
    s_BodyAddTorque("TavroEngine.Rigidbody2D::AddTorque(System.Single,TavroEngine.ForceMode2D)");

Binding<bool(Collider2D*)> s_GetUsedByEffector("TavroEngine.Collider2D::get_usedByEffector()");
Binding<void(Collider2D*, bool)>
    s_SetUsedByEffector("TavroEngine.Collider2D::set_usedByEffector(System.Boolean)");
Binding<void(Collider2D*, Vector2&)>
    s_SetColliderOffset("TavroEngine.Collider2D::INTERNAL_set_offset(TavroEngine.Vector2&)");
Binding<Rigidbody2D*(Collider2D*)> s_ColliderBody("TavroEngine.Collider2D::get_attachedRigidbody()");
// Passes the material object itself as a pointer, so there is no copy of its settings in this
// call.
Binding<void(Collider2D*, PhysicsMaterial2D*)>
    s_SetCollider2DMaterial("TavroEngine.Collider2D::set_sharedMaterial(TavroEngine.PhysicsMaterial2D)");
Binding<void(BoxCollider2D*, Vector2&)>
    s_SetBox2DSize("TavroEngine.BoxCollider2D::INTERNAL_set_size(TavroEngine.Vector2&)");
Binding<float(CircleCollider2D*)> s_GetCircleRadius("TavroEngine.CircleCollider2D::get_radius()");
// The points cross as one managed array, which carries its own length, so no count is passed
// beside it.
Binding<void(EdgeCollider2D*, pravik::Array<Vector2>*)>
    s_SetEdgePoints("TavroEngine.EdgeCollider2D::set_points(TavroEngine.Vector2[])");
Binding<void(PolygonCollider2D*, pravik::Array<Vector2>*)>
    s_SetPolygonPoints("TavroEngine.PolygonCollider2D::set_points(TavroEngine.Vector2[])");

// These numbers are what the runtime sees under the names, so they have to agree with the
// enumerators of ForceMode2D in C++.
const pravik::EnumValue kForceMode2DNames[] = {{"Force", 0}, {"Impulse", 1}};

// AddForce has a form with a mode and one without. The casts name the full member function type,
// because &Rigidbody2D::AddForce alone does not say which is meant.
pravik::MethodInfo kRigidbody2DMethods[] = {
    PRAVIK_METHOD(Rigidbody2D, get_position, kAccessorMethod),
    PRAVIK_METHOD(Rigidbody2D, get_velocity, kAccessorMethod),
    PRAVIK_METHOD(Rigidbody2D, set_velocity, kAccessorMethod),
    PRAVIK_METHOD(Rigidbody2D, get_mass, kAccessorMethod),
    PRAVIK_METHOD(Rigidbody2D, set_mass, kAccessorMethod),
    PRAVIK_METHOD(Rigidbody2D, Sleep, kPublicMethod),
    PRAVIK_METHOD_AS("AddForce",
                     static_cast<void (Rigidbody2D::*)(Vector2, ForceMode2D)>(&Rigidbody2D::AddForce),
                     kPublicMethod),
    PRAVIK_METHOD_AS("AddForce", static_cast<void (Rigidbody2D::*)(Vector2)>(&Rigidbody2D::AddForce),
                     kPublicMethod),
    PRAVIK_METHOD(Rigidbody2D, AddTorque, kPublicMethod),
};
// Holds just the members declared on Collider2D itself; the box, circle, edge and polygon shapes
// have their own tables below.
pravik::MethodInfo kCollider2DMethods[] = {
    PRAVIK_METHOD(Collider2D, get_usedByEffector, kAccessorMethod),
    PRAVIK_METHOD(Collider2D, set_usedByEffector, kAccessorMethod),
    PRAVIK_METHOD(Collider2D, set_offset, kAccessorMethod),
    PRAVIK_METHOD(Collider2D, get_attachedRigidbody, kAccessorMethod),
    PRAVIK_METHOD(Collider2D, set_sharedMaterial, kAccessorMethod),
};
pravik::MethodInfo kBoxCollider2DMethods[] = {PRAVIK_METHOD(BoxCollider2D, set_size, kAccessorMethod)};
pravik::MethodInfo kCircleCollider2DMethods[] = {
    PRAVIK_METHOD(CircleCollider2D, get_radius, kAccessorMethod)};
pravik::MethodInfo kEdgeCollider2DMethods[] = {PRAVIK_METHOD(EdgeCollider2D, set_points, kAccessorMethod)};
pravik::MethodInfo kPolygonCollider2DMethods[] = {
    PRAVIK_METHOD(PolygonCollider2D, set_points, kAccessorMethod)};
} // namespace

// The underlying type is given as int32_t, the type in which the mode values 0 and 1 are
// described.
PRAVIK_DEFINE_ENUM(ForceMode2D, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "ForceMode2D",
                                 .enumBase = &pravik::ClassOf<int32_t>,
                                 .enumValues = kForceMode2DNames});
// Has no method table: the class is described so that it can be named and passed, as in
// set_sharedMaterial.
PRAVIK_DEFINE_CLASS(PhysicsMaterial2D,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "PhysicsMaterial2D"});
PRAVIK_DEFINE_CLASS(Rigidbody2D, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "Rigidbody2D",
                                  .methods = kRigidbody2DMethods});
PRAVIK_DEFINE_CLASS(Collider2D, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "Collider2D",
                                 .methods = kCollider2DMethods});
PRAVIK_DEFINE_CLASS(BoxCollider2D, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "BoxCollider2D",
                                    .methods = kBoxCollider2DMethods});
PRAVIK_DEFINE_CLASS(CircleCollider2D, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "CircleCollider2D",
                                       .methods = kCircleCollider2DMethods});
PRAVIK_DEFINE_CLASS(EdgeCollider2D, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "EdgeCollider2D",
                                     .methods = kEdgeCollider2DMethods});
PRAVIK_DEFINE_CLASS(PolygonCollider2D, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "PolygonCollider2D",
                                        .methods = kPolygonCollider2DMethods});

// The local gives the binding somewhere to write, and value-initialising it keeps the variable
// from being read uninitialised. The result is a copy, so changing it does not move the body.
Vector2 Rigidbody2D::get_position()
{
    Vector2 value{};
    s_BodyPosition(this, value);
    return value;
}

// Also a copy: to change one component, a caller reads the velocity, edits it and passes it to
// set_velocity.
Vector2 Rigidbody2D::get_velocity()
{
    Vector2 value{};
    s_GetBodyVelocity(this, value);
    return value;
}

// Replaces the whole vector. To keep a vertical speed of 3 while setting the horizontal one to 5,
// the caller must pass (5, 3), since (5, 0) would drop the 3.
void Rigidbody2D::set_velocity(Vector2 value)
{
    s_SetBodyVelocity(this, value);
}

float Rigidbody2D::get_mass()
{
    return s_GetBodyMass(this);
}

// The value goes on unchanged; no range is enforced at this level, so zero or a negative mass
// reaches the engine as given.
void Rigidbody2D::set_mass(float value)
{
    s_SetBodyMass(this, value);
}

void Rigidbody2D::Sleep()
{
    s_BodySleep(this);
}

// The mode crosses as the enum itself. force is a by-value copy, which lets it bind to the
// binding's Vector2&.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode)
{
    s_BodyAddForce(this, force, mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode)
{
    s_BodyAddTorque(this, torque, mode);
}

bool Collider2D::get_usedByEffector()
{
    return s_GetUsedByEffector(this);
}

void Collider2D::set_usedByEffector(bool value)
{
    s_SetUsedByEffector(this, value);
}

void Collider2D::set_offset(Vector2 value)
{
    s_SetColliderOffset(this, value);
}

// Asks the engine on each call and stores nothing, so the answer follows later changes of the
// attachment.
Rigidbody2D* Collider2D::get_attachedRigidbody()
{
    return s_ColliderBody(this);
}

// The pointer is forwarded without a null test, so null reaches the engine as null.
void Collider2D::set_sharedMaterial(PhysicsMaterial2D* value)
{
    s_SetCollider2DMaterial(this, value);
}

// A write-only member in this table: BoxCollider2D registers no matching getter for the size.
void BoxCollider2D::set_size(Vector2 value)
{
    s_SetBox2DSize(this, value);
}

float CircleCollider2D::get_radius()
{
    return s_GetCircleRadius(this);
}

// Hands over the caller's array itself, without copying or checking its length here.
void EdgeCollider2D::set_points(pravik::Array<Vector2>* value)
{
    s_SetEdgePoints(this, value);
}

// Uses its own binding although the parameters look the same as for the edge collider, because the
// receiver type and the engine method differ.
void PolygonCollider2D::set_points(pravik::Array<Vector2>* value)
{
    s_SetPolygonPoints(this, value);
}

} // namespace TavroEngine
