#include "gui/common/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitHalyardResources() { Q_INIT_RESOURCE(halyard); }

namespace halyard {

void EnsureResources() {
    static const bool done = [] {
        InitHalyardResources();
        return true;
    }();
    (void)done;
}

}  // namespace halyard
