// One run over a checksum list: reads the list through the file-system seam,
// hashes the files it names on workers (one per core unless told), and
// hands each line's result to the caller in the list's order, on the calling
// thread, with progress while it waits. Can be stopped. It prints nothing:
// "tamsel --check" prints from it, and a window can show it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/checksum/ChecksumLine.h"
#include "core/hashing/Sha256.h"
#include "core/io/FileSystem.h"

namespace tamsel {

struct CheckRunOptions {
    bool ignoreMissing = false; // a file that does not exist is Missing, not Unreadable
    unsigned jobs = 0;          // files hashed at once; 0 is one per core
    // The list is signed: a line of a checksum that catches no tampering
    // (CRC-32, XXH) fails unread, since the signature cannot vouch through it.
    bool digestsOnly = false;
};

enum class CheckStatus {
    Pending,
    Ok,         // read, and its digest is the one listed
    Failed,     // read, and its digest differs
    Missing,    // not there, and ignoreMissing passes it over
    Unreadable, // not there, not a file, or a read failed (reason says why)
    Malformed,  // the line is no checksum line (reason may say more)
    Skipped,    // the run was stopped before it
    Unlisted,   // a file beside the list that no line names (the list window's own row)
    Hashed,     // a file of a list being made, hashed
};

// What became of one line of the list that counts (blank lines and comments
// do not).
struct CheckItem {
    std::size_t lineNumber = 0;
    CheckStatus status = CheckStatus::Pending;
    std::string name; // the file as the list names it; "-" is standard input
    std::string path; // where it was read: beside the list unless absolute
    Algorithm kind = Algorithm::SHA256;
    std::string expected;   // the listed digest, as written
    std::string computed;   // lower-case hexadecimal, when read
    std::string reason;     // Unreadable: the system's words; Malformed: what is wrong, if known
    std::uint64_t size = 0; // the size of the file read
};

struct CheckCounts {
    std::size_t ok = 0, failed = 0, missing = 0, unreadable = 0, malformed = 0, skipped = 0;
    std::size_t unlisted = 0; // files beside the list; no line of it
    std::size_t hashed = 0;   // files of a list being made

    void Add(CheckStatus status) {
        switch (status) {
        case CheckStatus::Ok:
            ++ok;
            break;
        case CheckStatus::Failed:
            ++failed;
            break;
        case CheckStatus::Missing:
            ++missing;
            break;
        case CheckStatus::Unreadable:
            ++unreadable;
            break;
        case CheckStatus::Malformed:
            ++malformed;
            break;
        case CheckStatus::Skipped:
            ++skipped;
            break;
        case CheckStatus::Unlisted:
            ++unlisted;
            break;
        case CheckStatus::Hashed:
            ++hashed;
            break;
        case CheckStatus::Pending:
            break;
        }
    }
    std::size_t Lines() const {
        return ok + failed + missing + unreadable + malformed + skipped + hashed;
    }
};

struct CheckSinks {
    // Each line's result, in the list's order; the sink may keep it.
    std::function<void(CheckItem&& item)> result;
    // About every 100 ms while a file is awaited: its name, the bytes read of
    // all files so far, and the size of them all. Leave it empty to have no
    // sizes taken.
    std::function<void(const std::string& name, std::uint64_t read, std::uint64_t total)> progress;
    // Before the run waits for the next result, after results were handed
    // on: the moment to flush what they printed.
    std::function<void()> waiting;
    // The list called "-", and the file a line names "-".
    std::FILE* standardInput = stdin;
};

struct CheckListResult {
    std::string error; // why the list could not be read; empty when it was
    CheckCounts counts;
};

// Runs over one list ("-" is standard input). After stop, the lines not yet
// hashed come as Skipped.
// Why a file could not be opened or read, in the system's words; missing
// tells whether it does not exist at all (a name under a file, ENOTDIR, is
// no missing file but a failure).
std::string OpenFailureReason(const std::string& path, bool& missing,
                              FileSystem& files = SystemFileSystem());

CheckListResult RunCheckList(const std::string& list, const CheckRunOptions& options,
                             const CheckSinks& sinks, std::stop_token stop = {},
                             FileSystem& files = SystemFileSystem());

// The same over text already read: the signed bytes of a list whose
// signature was checked. list still names it, for the files beside it.
CheckListResult RunCheckListText(const std::string& list, std::string_view text,
                                 const CheckRunOptions& options, const CheckSinks& sinks,
                                 std::stop_token stop = {}, FileSystem& files = SystemFileSystem());

// The whole of a list ("-": standardInput), as its signature is checked
// over it; empty when read, else why not (a list of more than 64 MiB is
// refused).
std::string ReadWholeList(const std::string& list, std::FILE* standardInput, FileSystem& files,
                          std::string& text);

} // namespace tamsel
