#pragma once
// Listener targets of the script-event tests: an engine object whose
// methods (marked as listener targets, one public, the rest not) record
// what they heard, a class that only inherits them, and one method left
// unmarked.
#include <string>
#include <vector>

#include "managed/engine/core/Object.h"
#include "platform/pravik/String.h"

namespace EventTests
{

// What the targets heard, in order ("Count 7 on 11").
std::vector<std::string>& Heard();

class Receiver : public TavroEngine::Object
{
    PRAVIK_OBJECT(Receiver, TavroEngine::Object)
public:
    void Ping();
    void Count(int32_t value);
    void Scale(float value);
    void Say(System::String* text);
    void Flag(bool value);
    void Take(TavroEngine::Object* value);
    void TakeReceiver(Receiver* value);
    void TakeAny(pravik::Object* value);
    void Unmarked();
    static void StaticPing();

    std::string Name() const;
};

class DerivedReceiver final : public Receiver
{
    PRAVIK_OBJECT(DerivedReceiver, Receiver)
};

// Not an engine object: a target of code-added listeners only.
class PlainTarget final : public pravik::Object
{
    PRAVIK_OBJECT(PlainTarget, pravik::Object)
public:
    void Count(int32_t value);
};

} // namespace EventTests
