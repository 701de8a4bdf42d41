/*
 * Builds routes in an empty state and registers Route and PathNode with the runtime. A route takes
 * its number either from the shared static counter or from the caller; its markers and tile lists
 * are left for other code to fill.
 */
#include "game/board/Route.h"

#include "game/board/Tile.h"

namespace game
{

int32_t Route::s_Counter = 0;

// Post-increment hands out the current value first: after ResetCounter the next routes get 0, 1,
// 2.
void Route::Ctor()
{
    Ctor(s_Counter++);
}

// A number passed in directly leaves the counter alone, so it can equal one the counter gives out.
// Markers start at -1, meaning missing, and both lists start empty but not null, so callers can
// add to them at once.
void Route::Ctor(int32_t routeNumber)
{
    number = routeNumber;
    startMarker = checkpoint = endMarker = -1;
    startTiles = pravik::New<System::Collections::Generic::List<Tile*>>();
    endTiles = pravik::New<System::Collections::Generic::List<Tile*>>();
}

namespace
{
pravik::FieldInfo kRouteFields[] = {
    PRAVIK_FIELD(Route, number, pravik::kFieldPublic),
    PRAVIK_FIELD(Route, startMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(Route, checkpoint, pravik::kFieldPublic),
    PRAVIK_FIELD(Route, endMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(Route, startTiles, pravik::kFieldPublic),
    PRAVIK_FIELD(Route, endTiles, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Route, s_Counter, pravik::kFieldPrivate),
};
// Both constructors are listed; the cast picks the overload that takes a number.
pravik::MethodInfo kRouteMethods[] = {
    PRAVIK_CTOR(Route, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Route::*)(int32_t)>(&Route::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Route, ResetCounter, kStaticMethod),
};
pravik::FieldInfo kPathNodeFields[] = {
    PRAVIK_FIELD(PathNode, distance, pravik::kFieldPublic),
    PRAVIK_FIELD(PathNode, blockedA, pravik::kFieldPublic),
    PRAVIK_FIELD(PathNode, blockedB, pravik::kFieldPublic),
    PRAVIK_FIELD(PathNode, blockedAll, pravik::kFieldPublic),
};
pravik::MethodInfo kPathNodeMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (PathNode::*)(int32_t)>(&PathNode::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(PathNode, Reset, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Route,
                    {.image = kGameImage, .name = "Route", .fields = kRouteFields, .methods = kRouteMethods});
PRAVIK_DEFINE_CLASS(PathNode, {.image = kGameImage,
                               .name = "PathNode",
                               .fields = kPathNodeFields,
                               .methods = kPathNodeMethods});

} // namespace game
