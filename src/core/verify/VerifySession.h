// One verification run, from its inputs to its verdict: what was verified
// (the path as the system names the file, the hash text as it was given), the
// method, the generated hash and the outcome, and the rules that turn it into
// the texts of the result area and the values of both reports. The window,
// the reports and "tamsel --verify" all show a session and nothing else.
// A session is a plain value: it is begun on one thread, hashed on another
// and handed back whole; no two threads touch the same session at once.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/product/Translatable.h"
#include "core/report/Reports.h"
#include "core/verify/VerifyRules.h"

namespace tamsel {

enum class Outcome {
    Refused,    // an input was refused before anything was read
    Pending,    // accepted, not hashed yet
    Match,      // the hashes are identical, letter case aside
    Mismatch,   // they differ
    Unreadable, // no digest could be computed
    Cancelled,  // stopped before the end: shows nothing
};

// How a verdict is coloured; the window maps roles to its colours.
enum class StatusRole { Neutral, Good, Bad };

struct VerifySession {
    std::string path;         // the system's bytes for the file that is read
    std::string hashText;     // the hash text as given, untrimmed
    std::string originalHash; // the hash text trimmed: what is compared
    Algorithm method = Algorithm::MD5;
    std::string generatedHash; // lower-case hexadecimal; empty unless read
    Outcome outcome = Outcome::Pending;
    InputProblem problem = InputProblem::None; // why it was refused
    // Unreadable because the file changed while it was read (a download
    // still being written): no digest of it stands for the file.
    bool fileChanged = false;
    // Where the hash text came from, when it was taken from a checksum list:
    // the list, and what its signature said. Empty for a hash given as text.
    std::string checksumList;
    std::string listSignature;

    // Two files compared: the second one (the system's bytes), whose
    // digest is the original hash; both are hashed with SHA-256.
    std::string otherFile;
    // Their sizes differ: told apart without reading either.
    bool sizesDiffer = false;
    std::uint64_t fileSize = 0;
    std::uint64_t otherSize = 0;
    // Unreadable because the second file could not be read.
    bool otherUnreadable = false;

    // The run gave a verdict: a match, a mismatch or an unreadable file.
    bool Completed() const;
    bool IsComparison() const { return !otherFile.empty(); }
};

// Checks the inputs: a session that is Refused (with its problem) or Pending.
VerifySession BeginSession(const std::string& path, std::string_view hashText);
// The same for comparing the file at path with the one at other.
VerifySession BeginComparison(const std::string& path, const std::string& other);

// Hashes the file of a Pending session and gives its verdict. Blocks the
// calling thread for as long as the file takes.
void HashSession(VerifySession& session, DigestProgress& progress, std::stop_token stop = {});

// What the result area shows of a session. A Pending session shows its file,
// method and original hash, with the generated hash and the verdict empty.
struct ResultTexts {
    std::string fileLabel; // one blank and the file's name
    std::string methodLabel;
    std::string originalHash;
    std::string generatedHash;
    std::string verdict;
    StatusRole role = StatusRole::Neutral;
};
ResultTexts ResultTextsFor(const VerifySession& session);

// What both reports say of a completed session.
ReportValues ReportValuesFor(const VerifySession& session);

} // namespace tamsel
