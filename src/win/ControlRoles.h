// What part a control of the main window's template plays for the Windows
// window: a link (a button drawn as one) or a result value (a read-only box).
#pragma once

#include "core/dialog/ControlIds.h"

namespace tamsel::win {

inline bool IsLink(int id) {
    return id == IDC_HELP_LINK || id == IDC_ABOUT_LINK || id == IDC_UPDATE_LINK ||
           id == IDC_TOOLS_LINK;
}

// The result values: read-only boxes the user can select and copy from.
inline bool IsValue(int id) {
    return id == IDC_RESULT_FILE || id == IDC_RESULT_METHOD || id == IDC_RESULT_ORIGINAL ||
           id == IDC_RESULT_GENERATED;
}

} // namespace tamsel::win
