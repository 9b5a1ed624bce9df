// What the watch over a downloads folder needs besides the folder's news:
// which folder is the user's for downloads, one watch per user, and the
// verdict on a download that has finished, from the one trust decision that
// --verify FILE and the windows use.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "core/io/FileSystem.h"
#include "core/signature/ListSignature.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/ListDiscovery.h"

namespace tamsel {

// The user's downloads folder: XDG_DOWNLOAD_DIR, as the environment or
// user-dirs.dirs gives it ("$HOME/Downloads"), else ~/Downloads; empty
// when there is no home.
std::string UserDownloadFolder();

// The one watch of this user, while the object lives: a lock on a file of
// Tamsel's cache folder, freed by the system when the process ends however
// it ends.
class WatchLock {
public:
    // Nothing taken (Held() false) when another watch holds it; problem says
    // why when there is no place for the lock.
    explicit WatchLock(std::string& problem);
    ~WatchLock();
    WatchLock(const WatchLock&) = delete;
    WatchLock& operator=(const WatchLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Where the browser says the file came from (the user.xdg.origin.url
// attribute Chromium and others record), as it was recorded; empty where
// none was.
std::string DownloadOrigin(const std::string& file);

// The watch's reads yield to everyone else's: the lowest priority of the
// best-effort class, where the system has one.
void ReadAtLowPriority();

struct DownloadVerdict {
    enum class Kind {
        Nothing,    // nothing beside it to check it against: left alone
        Good,       // the hash a list gives, or its own good signature
        Failed,     // not the file its list names: do not open it
        Refused,    // the list or signature that names it is not good
        Unreadable, // it could not be read
    } kind = Kind::Nothing;
    std::string source; // the list or signature that decided it
    std::string words;  // what its signature said ("good minisign signature by ..."), if any
};

DownloadVerdict CheckDownload(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                              std::stop_token stop = {}, FileSystem& files = SystemFileSystem());

} // namespace tamsel
