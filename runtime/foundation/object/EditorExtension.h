#pragma once

#include "runtime/foundation/object/Object.h"

// The base every scene-object and asset class sits on (directly, or through
// Component or NamedObject). It adds no fields.
class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object, 18)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
