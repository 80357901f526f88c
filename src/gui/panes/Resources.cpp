#include "panes/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitBrelvoResources() { Q_INIT_RESOURCE(brelvo); }

void EnsureResources()
{
    static const bool done = [] {
        InitBrelvoResources();
        return true;
    }();
    (void)done;
}
