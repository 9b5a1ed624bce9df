// The window's texts in the user's language, where a translation is
// installed; English, the texts of the source, everywhere else.
#pragma once

#include <QString>

#include "core/dialog/UiText.h"

class QCoreApplication;

namespace tamsel {

// Loads Tamsel's translation for the system's language (tamsel_LANG.qm, from
// a "translations" folder beside the program or from share/tamsel/translations
// of its installation) and Qt's own (for the standard dialogs' buttons).
// Without one, nothing changes.
void InstallTranslations(QCoreApplication& application);

// A fixed text of the core, as the window shows it.
QString CoreText(const char* text);

// A text of the window's rules, each fixed part translated.
QString Rendered(const UiText& text);

} // namespace tamsel
