// How the window names lists, keys and signers in its hint line and its
// questions: what signers say of themselves is made visible, never obeyed.
#pragma once

#include <QString>
#include <string>

#include "core/signature/ListSignature.h"

namespace tamsel {

QString FromUtf8(const std::string& text);

// A list's name as the hint line gives it; a pasted list has none.
QString NameOf(const std::string& path);

// A fingerprint in groups of four, five groups a line, as publishers print
// it to be compared (and as a message box shows it without breaking it).
QString FingerprintLines(const std::string& fingerprint);

// Who signed, as short as the hint line needs: an OpenPGP key's name
// without its address, the start of a Sigstore identity, or the key id.
QString ShortSigner(const ListSignature& signature);

} // namespace tamsel
