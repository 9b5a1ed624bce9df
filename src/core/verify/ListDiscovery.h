// Checksum lists found beside a download: the lists in the file's folder
// that name it (SHA256SUMS, FILE.sha256, *.DIGESTS...), the strongest
// algorithm first. A list whose signature the key given finds good gives
// the hash; else the first that names the file whose signature is not
// refused. A list signed by the key given but changed since gives nothing,
// and the search stops there. Runs on the calling thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/checksum/ChecksumLine.h"
#include "core/checksum/ListNames.h"
#include "core/io/FileSystem.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

struct DiscoveredHash {
    enum class Kind {
        Found,        // hash, from list
        NoList,       // no list beside the file names it
        BadSignature, // the list that names it is signed, but not good (signature says why)
        NotSigned,    // a key was given, but the list that names it has no signature by it
    } kind = Kind::NoList;
    std::string list; // the list the hash came from, or whose signature failed
    std::string hash;
    Algorithm algorithm = Algorithm::SHA256;
    ListSignature signature;
    // Lists beside the file that could not be read, each with why: never
    // passed over unsaid.
    std::vector<std::pair<std::string, std::string>> unreadable;
    // Other lists beside the file whose line for it gives another hash of
    // the same kind: the one in list counted.
    std::vector<std::string> disagreeing;
    // The download's own signature decided (list names that signature):
    // hash is the digest it vouches for when good, computed is the
    // file's digest whenever it was hashed.
    bool signedItself = false;
    bool fileUnreadable = false;
    std::string computed;
};

// The lists of folder that may name a file called name, strongest first.
std::vector<std::string> CandidateLists(const std::string& folder, const std::string& name,
                                        FileSystem& files = SystemFileSystem());

// What one list gives for file: the decision on its signature, and the line
// for the file from the bytes the decision lets be used. A list the
// decision refuses gives no line at all. With no file, the list's one line
// or bare hash is taken.
struct ListedHash {
    bool unreadable = false; // the list itself could not be read
    std::string problem;     // why
    bool refused = false;    // its signature lets none of its lines be used
    PastedHash line;
    ListSignature signature;
};
ListedHash HashFromList(const std::string& list, const std::string& file, const KeySet& keys,
                        const ListPolicy& policy, FileSystem& files = SystemFileSystem());

// The same for a list's text already read; list names where it lies, or is
// empty for text pasted from elsewhere (nothing beside it is looked for).
ListedHash HashFromListText(const std::string& list, std::string text, const std::string& file,
                            const KeySet& keys, const ListPolicy& policy,
                            FileSystem& files = SystemFileSystem());

// keys: the keys that count (the user's, or the one --key gives). With a
// key given, or a signature required, only a list the decision finds good
// gives a hash; else an unsigned list gives one too.
DiscoveredHash DiscoverHash(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                            FileSystem& files = SystemFileSystem());

// The one decision on what vouches for a download, which the command line
// and both windows render: a list beside it that names it, as DiscoverHash
// finds it; where none does, the download's own signature (ownSignature,
// or one beside it: a Sigstore bundle, an SSH signature), checked over the
// file hashed as it says. With ownSignature given, only that.
DiscoveredHash DecideDownload(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                              const std::optional<std::string>& ownSignature,
                              DigestProgress& progress, std::stop_token stop = {},
                              FileSystem& files = SystemFileSystem());

} // namespace tamsel
