// What part a control of the main dialog's template plays beyond its kind:
// a link (a text that opens an address or a box) or a result value (a
// read-only box the user can select, scroll and copy).
#pragma once

#include "core/dialog/ControlIds.h"

namespace tamsel {

inline bool IsLink(int id) {
    return id == IDC_HELP_LINK || id == IDC_ABOUT_LINK || id == IDC_UPDATE_LINK ||
           id == IDC_TOOLS_LINK;
}

inline bool IsValue(int id) {
    return id == IDC_RESULT_FILE || id == IDC_RESULT_METHOD || id == IDC_RESULT_ORIGINAL ||
           id == IDC_RESULT_GENERATED;
}

} // namespace tamsel
