// The minisign and signify public keys the user chose to trust in the window,
// each kept as its own file (KEYID.pub) in a folder of Tamsel's data folder.
// A key is only ever added on the user's yes; what the folder holds is
// checked again when it is read, so a file that is no key counts for nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/io/FileSystem.h"

namespace tamsel {

// <data folder>/trusted-keys, created if needed; empty when there is none.
std::string TrustedKeysFolder();

// The texts of the public key files in folder that read as keys.
std::vector<std::string> LoadTrustedKeys(const std::string& folder,
                                         FileSystem& files = SystemFileSystem());

enum class TrustResult {
    Added,          // written as a new file
    AlreadyTrusted, // the same key is there already
    NotAKey,        // keyText is no minisign or signify public key
    Failed,         // the file could not be written (or another key has its id)
};

// Keeps keyText, a minisign or signify public key file's text, in folder.
// Writes a new file only: never through a link, never over another file.
TrustResult TrustKey(const std::string& folder, std::string_view keyText,
                     FileSystem& files = SystemFileSystem());

} // namespace tamsel
