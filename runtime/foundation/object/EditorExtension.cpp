/*
 * Defines the destructor out of line, in this one translation unit.
 */
#include "runtime/foundation/object/EditorExtension.h"

EditorExtension::~EditorExtension() = default;
