// What the list window runs, without a window: the list's signature first,
// decided as everywhere else, then the lines it may use, checked by the same
// run as "tamsel --check" into rows the window takes as they come. The run
// lives on a worker; the window reads its state and its rows at its own pace
// and is told once when it ends.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/checksum/CheckRows.h"
#include "core/io/FileSystem.h"
#include "core/verify/ListMaking.h"

namespace tamsel {

struct ListRunState {
    std::size_t lines = 0; // the list's lines, counted before the run: how far it is
    std::string signature; // what the list's signature said; empty without one
    bool refused = false;  // the signature was refused: nothing was checked
    std::string error;     // why the list could not be read
    bool done = false;
};

// A list to make: the files and folders to list (every file below a
// folder), and the algorithm.
struct ListMakingRequest {
    std::vector<std::string> paths;
    Algorithm algorithm = Algorithm::SHA256;
};

class ListRun {
public:
    // list: the checksum list file, the system's bytes.
    explicit ListRun(std::string list) : m_list(std::move(list)) {}
    // A run that makes a list instead: each file hashed is a row.
    explicit ListRun(ListMakingRequest making);

    bool Making() const { return m_making.has_value(); }
    Algorithm MakingAlgorithm() const { return m_making ? m_making->algorithm : Algorithm::SHA256; }
    // What a making run was asked to make; nothing for a check.
    const std::optional<ListMakingRequest>& MakingRequest() const { return m_making; }
    // The folder the list is made in: where the rows' names start.
    const std::string& Folder() const { return m_list; }
    // The files of a made list, once the run has ended; names from Folder().
    ListMaking Made() const;

    // Runs to the end, or until stop; blocks the calling thread. Each
    // line's row is published as the run goes, whenever it waits for a file
    // and at the end at the latest.
    void Run(std::stop_token stop, FileSystem& files = SystemFileSystem());
    // The run could not be started: it ends with this error.
    void Fail(std::string error);

    CheckRows& Rows() { return m_rows; }
    ListRunState State() const;
    // Called once, under the run's lock, when it has ended (on the run's
    // thread; at once, on the caller's, when it has already ended): it may
    // post a message, not read the state. An empty function (from a window
    // that goes away) is not called.
    void SetEnded(std::function<void()> ended);

private:
    void CountLines(std::string_view text);
    void RunMaking(std::stop_token stop, FileSystem& files);
    void End(std::string error);

    const std::string m_list;
    std::optional<ListMakingRequest> m_making;
    ListMaking m_made;
    CheckRows m_rows;
    mutable std::mutex m_mutex;
    ListRunState m_state;
    std::function<void()> m_ended;
};

} // namespace tamsel
