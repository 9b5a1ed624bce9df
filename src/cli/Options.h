// The terminal's options, defined once: the table below gives both the
// parsing and the usage text, and a test holds the manual page to it. Plain
// functions on plain data; safe on any thread.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/checksum/CheckRun.h"

namespace tamsel {

enum class OptionId {
    Verify,
    Report,
    Compare,
    Create,
    Algorithm,
    Tag,
    Recursive,
    Output,
    Sign,
    Make,
    Watch,
    Check,
    List,
    Quiet,
    Status,
    IgnoreMissing,
    Strict,
    Warn,
    Key,
    Signature,
    Namespace,
    Principal,
    CertificateIdentity,
    CertificateIssuer,
    Repository,
    TrustedRoot,
    Bundle,
    RequireSignature,
    Unlisted,
    EndOfOptions,
    Trusted,
    Publishers,
    Forget,
    Unregister,
    Version,
    Help,
};

// What an option may be given with: any other use is a usage error, never
// ignored.
enum OptionUse : unsigned {
    kWithWindow = 1u << 0,       // no action: the window
    kWithVerifyHash = 1u << 1,   // --verify FILE HASH
    kWithVerifySigned = 1u << 2, // --verify FILE: the hash from a list, or FILE's signature
    kWithCheck = 1u << 3,        // --check
    kWithList = 1u << 4,         // --list
    kWithCreate = 1u << 5,       // --create
    kWithSign = 1u << 6,         // --sign KIND LIST: an existing list signed
    kWithVerify = kWithVerifyHash | kWithVerifySigned,
    kWithAnything = kWithWindow | kWithVerify | kWithCheck | kWithList | kWithCreate | kWithSign,
};

struct OptionSpec {
    OptionId id;
    const char* name;      // "--verify"
    const char* shortName; // "-w", or nullptr
    const char* argument;  // the value it takes ("REPORT"), or nullptr
    unsigned use;          // OptionUse: what it may be given with
    const char* help;      // the usage text's words; '\n' breaks a line
};

// Every option, in the order the usage text lists them.
std::span<const OptionSpec> Options();

// What --check prints and how strictly it judges, besides the run itself.
struct CheckOptions {
    CheckRunOptions run;
    bool quiet = false;  // no line for a file that is OK
    bool status = false; // no output on standard output: the exit status says it
    bool strict = false; // an improperly formatted line fails the check
    bool warn = false;   // each improperly formatted line is named
    std::string key;     // a minisign, signify, OpenPGP or SSH public key file (or allowed signers)
    std::string signature; // the signature file of the (one) list, instead of looking beside it
    bool requireSignature = false; // a list without a good signature fails, unchecked
    bool unlisted = false; // the files beside the list that it does not name are said, and fail
    std::string sshNamespace = "file"; // what an SSH signature must have been made for
    std::string sshPrincipal;          // whom the allowed signers file must let sign; "": anyone
    std::string certificateIdentity;   // the Sigstore identity that must have signed
    std::string certificateIssuer;     // and the OIDC issuer that must have vouched for it
    std::string repository;            // or the GitHub repository whose workflow, on a tag, made it
    std::string trustedRoot;           // a Sigstore trusted root file, instead of Tamsel's
};

struct CommandLineRequest {
    enum class Action {
        Run,
        Version,
        Help,
        Verify,
        Compare,
        Create,
        Sign,
        Make,
        Watch,
        Check,
        List,
        Trusted,
        Publishers,
        Forget,
        Unregister,
        Usage
    } action = Action::Run;
    std::optional<std::string> file; // Run: the file for the path box; List: the list;
                                     // Compare: the first file
    std::string hash;                // Verify: the hash text; Compare: the second file
    bool discover = false;           // Verify: no hash given; a list beside the file gives it
    std::string report;              // Verify: where to write a report, if anywhere
    std::string bundle;              // Verify: the file's own signature, instead of beside it
    std::string forget;              // Forget: the fingerprint or name of what to forget
    std::vector<std::string> lists;  // Check: the checksum lists, "-" for standard input;
                                     // Create: the files and folders to list
    std::string algorithm;           // Create: the algorithm's name, as given
    bool tag = false;                // Create: BSD lines
    bool recursive = false;          // Create: folders stand for the files below them
    std::string output;              // Create: the list to write; empty: standard output
    std::string sign;                // Create, Sign: the signing tool and key, as given
    CheckOptions check;              // Check: its options
    std::string error;               // Usage: what was wrong
};

// The arguments after the program name. "--" ends the options, so that a file
// whose name starts with a dash can be given.
CommandLineRequest ParseArguments(const std::vector<std::string>& arguments);

// The usage text, with a line for every option of the table.
void PrintUsage(std::FILE* stream);

// The name the usage gives the program: "tamsel", or on Windows, for the
// console program, "tamsel-cli". Set once, at the start.
void SetCommandName(const char* name);

} // namespace tamsel
