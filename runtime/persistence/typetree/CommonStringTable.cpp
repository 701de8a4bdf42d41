/*
 * Builds the one shared table on the first call and returns it.
 */
#include "runtime/persistence/typetree/CommonStringTable.h"

const CommonStringTable& GetCommonStringTable()
{
    static const CommonStringTable table;
    return table;
}
