#pragma once
// Records of every field shape the JSON reader maps, for its tests and its
// fuzz target.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace jsontests
{
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using System::Collections::Generic::SortedDictionary;

enum class Kind : int32_t
{
    None = 0,
    Spike = 3,
    Frost = 7,
    Nothing = 24,
};
PRAVIK_ENUM(Kind);

struct Cell
{
    int32_t column;
    float height;
};
PRAVIK_VALUE_TYPE(Cell);

class Condition : public pravik::Object
{
    PRAVIK_OBJECT(Condition, pravik::Object)
public:
    int32_t level;
    String* stage;
};

// A record with a constructor default, every field shape the data uses, a
// field the reader must leave alone and a settable property.
class Record : public pravik::Object
{
    PRAVIK_OBJECT(Record, pravik::Object)
public:
    void Ctor() { parent = Kind::Nothing; }
    void set_Alias(String* value) { alias = String::Concat(String::New("alias:"), value); }

    Kind index;
    String* name;
    bool wall;
    int32_t price;
    float bonus;
    int64_t stamp;
    uint8_t small;
    Kind parent;
    Condition* unlock;
    Cell cell;
    pravik::Array<float>* position;
    List<String*>* names;
    Dictionary<int32_t, Condition*>* tiers;
    Dictionary<String*, float>* values;
    SortedDictionary<Kind, int32_t>* levels;
    pravik::Object* extra;
    int32_t hidden; // not public: never read
    String* alias;  // written by the setter only
};

} // namespace jsontests
