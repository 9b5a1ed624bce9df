#include "gui/app/Resources.h"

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

QIcon AppIcon() {
    EnsureResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tamsel
