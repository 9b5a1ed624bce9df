// The dialogs' layout (in the core) with each control's text in the user's
// language.
#pragma once

#include <QString>

#include "core/dialog/DialogTemplate.h"

namespace tamsel {

QString TemplateText(const ControlTemplate& row);

} // namespace tamsel
