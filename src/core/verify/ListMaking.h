// Making a checksum list: the files named (and, when asked, every file in
// the folders named), each hashed on a processor of its own, written as the
// coreutils tools write their lines. Plain functions on plain data; the
// hashing runs on worker threads of its own and returns when all are done.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashing/Algorithm.h"
#include "core/io/FileSystem.h"

namespace tamsel {

struct ListMakingOptions {
    Algorithm algorithm = Algorithm::SHA256;
    bool tag = false;         // BSD lines ("SHA256 (name) = hash"), as sha256sum --tag
    bool recursive = false;   // a folder stands for every file below it; links to folders are
                              // not followed
    bool belowFolders = true; // with recursive: the files of sub-folders too
    // The list's path (the system's bytes): names are relative to its
    // folder, and it and its signatures are never listed. Empty: the names
    // as given, relative to the current folder.
    std::string list;
};

struct ListedFile {
    std::string name; // as the list writes it, before escaping
    std::string path; // the file to read (the system's bytes)
    std::uint64_t size = 0;
    std::string digest;  // lower-case hexadecimal, once hashed
    std::string problem; // why it could not be read, in the system's words
    bool hashed = false;
};

struct ListMaking {
    std::vector<ListedFile> files; // sorted by name, each once
    // Paths given that name nothing to list: the path, and why ("Is a
    // directory" for a folder without recursive).
    std::vector<std::pair<std::string, std::string>> refused;
};

// The files that paths name, in the list's order.
ListMaking GatherFiles(const std::vector<std::string>& paths, const ListMakingOptions& options,
                       FileSystem& files = SystemFileSystem());

// Hashes every file of making, at most workers at once (0: one per processor
// this process may use). bytesRead counts what was read, for a progress
// line; a stop leaves the rest unhashed.
// hashed, when given, is told of each file once it is hashed or found
// unreadable, on the worker that read it (one at a time).
void HashListedFiles(ListMaking& making, Algorithm algorithm, unsigned workers,
                     std::atomic<std::uint64_t>& bytesRead, std::stop_token stop = {},
                     FileSystem& files = SystemFileSystem(),
                     const std::function<void(const ListedFile& file)>& hashed = {});

// The folder a list of paths is made in: the one folder given, or the
// folder that holds all the paths given.
std::string CommonFolder(const std::vector<std::string>& paths);

// What a list of algorithm's lines is called, as its tool's users call it:
// SHA256SUMS, B2SUMS, B3SUMS...; for one file NAME.sha256, NAME.b3...
std::string ListNameFor(Algorithm algorithm, const std::string& oneFile = {});

// The lines of made for the list at list: each hashed file named from the
// list's folder, the list itself left out, sorted.
ListMaking ForList(const ListMaking& made, const std::string& list);

// One line of the list, with its line feed, as sha256sum (or sha256sum
// --tag, md5sum, b2sum...) writes it: a name holding a backslash, a line
// feed or a carriage return is escaped and the line starts with a
// backslash. sfv: untagged, the line of an SFV list ("name HEX"), which has
// no escapes.
std::string ChecksumListLine(Algorithm algorithm, bool tag, std::string_view name,
                             std::string_view digest, bool sfv = false);

// The list of every hashed file of making, for the list at listPath (empty:
// one that has no name yet); false, with the name, when a line would not
// read back as that name and digest (a fault of the writer, never of the
// files). Untagged lines whose length the list's name would read as another
// kind (BLAKE3 lines in a list not named as b3sum's) are written tagged
// instead, and tagged says so. CRC-32 lines are an SFV list's (for a list
// named *.sfv, or one not named yet), and tagged where a name cannot be
// held in one (unreadableName says which).
enum class TaggedFor { No, ListName, FileName };
bool ChecksumListText(const ListMaking& making, Algorithm algorithm, bool tag,
                      std::string_view listPath, std::string& text, std::string& unreadableName,
                      TaggedFor* tagged = nullptr);

// The files beside list (and below its folder, when a name it gives has a
// folder in it) that none of the paths it named (as they were read) is:
// their names relative to its folder, sorted. Never the list, another
// checksum list, or a signature of one.
std::vector<std::string> UnlistedFiles(const std::string& list,
                                       const std::vector<std::string>& namedPaths,
                                       bool namesHaveFolders,
                                       FileSystem& files = SystemFileSystem());

// The algorithm a name given on the command line stands for ("sha256",
// "SHA-512", "blake2b", "md5"); nothing for another.
std::optional<Algorithm> AlgorithmNamed(std::string_view name);

} // namespace tamsel
