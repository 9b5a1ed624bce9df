#include "app/Resources.h"

#include <QtCore/qglobal.h>

// The resources live in a static library, where nothing would keep their
// registration alive; this function references it.
static void InitTamselResources() {
    Q_INIT_RESOURCE(tamsel);
}

namespace tamsel {

void EnsureResources() {
    static const bool registered = [] {
        InitTamselResources();
        return true;
    }();
    (void)registered;
}

} // namespace tamsel
