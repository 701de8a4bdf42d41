/*
 * Formats one float as managed text under a given format and raises the index exception for
 * ComponentAt, serving the vectors' formatted ToString and their indexers.
 */
#include "managed/engine/math/VectorMath.h"

#include "platform/pravik/Exception.h"
#include "platform/pravik/NumberFormat.h"

namespace TavroEngine
{

System::String* FormatFloat(float value, System::String* format)
{
    std::string spec = System::String::ToUtf8(format);
    return System::String::New(pravik::FormatPrimitive(pravik::ClassOf<float>(), &value, spec));
}

void ThrowIndexOutOfRange(const char* message)
{
    pravik::Throw(pravik::NewException<System::IndexOutOfRangeException>(message));
}

} // namespace TavroEngine
