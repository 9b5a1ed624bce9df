// How the window names lists, keys and signers in its hint line and its
// questions: what signers say of themselves is made visible, never obeyed.
#pragma once

#include <string>

#include "core/dialog/UiText.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

// A list's name as the hint line gives it; a pasted list has none.
UiText NameOf(const std::string& path);

// A fingerprint in groups of four, five groups a line, as publishers print
// it to be compared (and as a message box shows it without breaking it).
std::string FingerprintLines(const std::string& fingerprint);

// Who signed, as short as the hint line needs: an OpenPGP key's name
// without its address, the start of a Sigstore identity, or the key id.
std::string ShortSigner(const ListSignature& signature);

// A key's own text (a user id, a comment) as a question shows it: made
// visible, and no longer than a line of the question.
std::string ShownKeyText(const std::string& text);

} // namespace tamsel
