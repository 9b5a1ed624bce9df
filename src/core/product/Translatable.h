// Marks a fixed text that the window shows as one that a translation may
// replace. The text itself is unchanged here, and the command line prints
// it as it is; the window looks its translation up in the given context.
// Qt's lupdate reads the mark as QT_TRANSLATE_NOOP when told
// "-tr-function-alias QT_TRANSLATE_NOOP+=TAMSEL_TRANSLATE_NOOP".
#pragma once

#define TAMSEL_TRANSLATE_NOOP(context, text) text
