#include "cli/Options.h"

#include <algorithm>
#include <string_view>

#include "core/signature/SigstoreBundle.h"

namespace tamsel {

namespace {

constexpr OptionSpec kOptions[] = {
    {OptionId::Verify, "--verify", nullptr, nullptr, kWithVerify,

     "verify FILE against HASH without a window: prints the\n"
     "file name, hash method, both hashes and the result;\n"
     "exit status 0 when they match, 1 when they differ, 2\n"
     "when the inputs are wrong or the file cannot be read.\n"
     "Without HASH, the hash comes from a checksum list beside\n"
     "FILE that names it (the strongest first), its signature\n"
     "checked with --key where it has one; with no list, FILE\n"
     "is checked by its own signature: a Sigstore bundle\n"
     "(FILE.sigstore.json, FILE.sigstore, FILE.bundle) or an\n"
     "SSH signature (FILE.sig)"},
    {OptionId::Report, "--report", nullptr, "REPORT", kWithVerify,

     "with --verify, also write the report: HTML for a name\n"
     "ending in .html, plain text otherwise"},
    {OptionId::Compare, "--compare", nullptr, "A B", kWithWindow,

     "compare two files, A and B: prints the SHA-256 digest\n"
     "of each and the result; exit status 0 when they are\n"
     "the same, 1 when they differ (files of different sizes\n"
     "are told apart without being read), 2 when a file\n"
     "cannot be read"},
    {OptionId::Create, "--create", nullptr, nullptr, kWithCreate,

     "make a checksum list of the files named: the lines\n"
     "sha256sum writes (or, with --algorithm, md5sum, sha1sum,\n"
     "sha512sum, b2sum...), sorted by name, on standard output\n"
     "or into LIST; exit status 1 when a file cannot be read"},
    {OptionId::Algorithm, "--algorithm", "-a", "A", kWithCreate,

     "with --create, the algorithm: MD5, SHA1, SHA224, SHA256\n"
     "(unless given), SHA384, SHA512, BLAKE2b, SHA3-256...,\n"
     "BLAKE3, XXH64, XXH3, XXH128 or CRC32"},
    {OptionId::Tag, "--tag", nullptr, nullptr, kWithCreate,

     "with --create, write BSD lines, as sha256sum --tag:\n"
     "\"SHA256 (name) = hash\""},
    {OptionId::Recursive, "--recursive", "-r", nullptr, kWithCreate,

     "with --create, a folder stands for every file below it\n"
     "(links to folders are not followed)"},
    {OptionId::Output, "--output", "-o", "LIST", kWithCreate,

     "with --create, write the list into LIST, replacing it\n"
     "whole: names relative to its folder, never LIST itself\n"
     "or its signatures"},
    {OptionId::Sign, "--sign", nullptr, "KIND[:KEY]", kWithCreate | kWithSign,

     "sign the list with its signer's own tool, which asks\n"
     "for any passphrase itself: minisign[:KEY] (LIST.minisig),\n"
     "signify:KEY or ssh:KEY (LIST.sig), openpgp[:KEY]\n"
     "(gpg, LIST.asc). The signature is checked back with the\n"
     "key's public half before it is put beside the list.\n"
     "With --create (and --output), the list made; alone,\n"
     "tamsel --sign KIND[:KEY] LIST signs LIST"},
    {OptionId::Make, "--make", nullptr, "PATH...", kWithWindow,

     "open the list window on a new checksum list of the files\n"
     "and folders named (every file below a folder), each\n"
     "hashed as a row; then Save list... and Sign..."},
    {OptionId::Watch, "--watch", nullptr, "[FOLDER]", kWithWindow,

     "watch the downloads folder (or FOLDER): each download,\n"
     "once it has finished, is checked against the list or\n"
     "signature beside it, a line for each verdict (OK,\n"
     "FAILED, NOT CHECKED); one with nothing beside it is\n"
     "left alone. Ends on Ctrl+C; one watch per user"},
    {OptionId::Check, "--check", nullptr, nullptr, kWithCheck,

     "verify every file that the checksum lists name (as\n"
     "sha256sum, md5sum or \"SHA256 (name) = hash\" lines write\n"
     "them; MD5, SHA1, SHA224, SHA256, SHA384 and SHA512 told\n"
     "per line, BLAKE2b, SHA3, BLAKE3, XXH64, XXH3, XXH128 and\n"
     "CRC32 where the line or the list's name names them),\n"
     "relative to the list's folder; \"-\" or no LIST reads\n"
     "the list from standard input. Prints \"name: OK\" or\n"
     "\"name: FAILED\"; exit status 0 when every file matched"},
    {OptionId::List, "--list", nullptr, nullptr, kWithList,

     "open the list window for LIST: every file it names\n"
     "checked as --check checks it, a row each, with counts,\n"
     "Stop, and CSV and HTML export"},
    {OptionId::Quiet, "--quiet", nullptr, nullptr, kWithCheck,

     "with --check, print nothing for a file that is OK"},
    {OptionId::Status, "--status", nullptr, nullptr, kWithCheck,

     "with --check, print nothing: the exit status tells"},
    {OptionId::IgnoreMissing, "--ignore-missing", nullptr, nullptr, kWithCheck,

     "with --check, pass over files that do not exist"},
    {OptionId::Strict, "--strict", nullptr, nullptr, kWithCheck,

     "with --check, fail on improperly formatted lines"},
    {OptionId::Warn, "--warn", "-w", nullptr, kWithCheck,
     "with --check, name each improperly formatted line"},
    {OptionId::Key, "--key", nullptr, "KEY", kWithCheck | kWithVerifySigned,

     "with --check, check each list's minisign, signify,\n"
     "OpenPGP, SSH or Sigstore signature (LIST.minisig,\n"
     "LIST.sig or LIST.sigstore.json beside it, or the list\n"
     "itself when signify embedded it) with this public key,\n"
     "SSH allowed signers file or PEM public key (a Sigstore\n"
     "managed key); only the bytes a good signature covers\n"
     "are read. With --verify, the same for its list or FILE"},
    {OptionId::Signature, "--signature", nullptr, "SIG", kWithCheck,

     "with --check, the list's signature is this file"},
    {OptionId::Namespace, "--namespace", nullptr, "NS",
     kWithCheck | kWithVerifySigned | kWithCreate | kWithSign,

     "the namespace an SSH signature must have been made for\n"
     "(ssh-keygen -Y sign -n NS); \"file\" unless given"},
    {OptionId::Principal, "--principal", nullptr, "NAME", kWithCheck | kWithVerifySigned,
     "an SSH signature is good only when the allowed signers\n"
     "file given with --key lets its key sign as NAME\n"
     "(ssh-keygen -Y verify -I NAME)"},
    {OptionId::CertificateIdentity, "--certificate-identity", nullptr, "ID",
     kWithCheck | kWithVerifySigned,

     "a Sigstore signature is good only when its certificate\n"
     "names this identity (an e-mail address or a URI, in\n"
     "full); give --certificate-oidc-issuer with it"},
    {OptionId::CertificateIssuer, "--certificate-oidc-issuer", nullptr, "URL",
     kWithCheck | kWithVerifySigned,

     "the OIDC issuer that must have vouched for that\n"
     "identity, as the certificate names it"},
    {OptionId::Repository, "--repository", nullptr, "OWNER/NAME", kWithCheck | kWithVerifySigned,
     "a Sigstore signature is good only when a GitHub Actions\n"
     "workflow of this repository made it while building one\n"
     "of its tags (as gh attestation verify --repo)"},
    {OptionId::TrustedRoot, "--trusted-root", nullptr, "FILE", kWithCheck | kWithVerifySigned,

     "check Sigstore signatures against this trusted root\n"
     "(trusted_root.json) instead of the one Tamsel ships:\n"
     "the Sigstore public-good instance's, as of " TAMSEL_SIGSTORE_ROOT_DATE},
    {OptionId::Bundle, "--bundle", nullptr, "B", kWithVerifySigned,

     "with --verify FILE, FILE's own signature is this file\n"
     "(a Sigstore bundle or an SSH signature)"},
    {OptionId::RequireSignature, "--require-signature", nullptr, nullptr, kWithCheck,

     "with --check, a list without a good signature fails\n"
     "and none of its files is checked"},
    {OptionId::Unlisted, "--unlisted", nullptr, nullptr, kWithCheck,

     "with --check, also name the files beside each list (and\n"
     "in its sub-folders, when its names have folders) that it\n"
     "does not name, as \"name: UNLISTED\"; they fail the check"},
    {OptionId::EndOfOptions, "--", nullptr, nullptr, kWithAnything,

     "end of options: what follows is FILE (and HASH), even\n"
     "when it starts with a dash"},
    {OptionId::Trusted, "--trusted", nullptr, nullptr, kWithWindow,
     "list the keys and Sigstore identities trusted in Tamsel\n"
     "(in the window), with their fingerprints, and the other\n"
     "sources of trust and what each vouches for"},
    {OptionId::Publishers, "--publishers", nullptr, nullptr, kWithWindow,
     "list the publishers Tamsel knows: the files each signs,\n"
     "its signers and the page it publishes them on"},
    {OptionId::Forget, "--forget", nullptr, "FINGERPRINT", kWithWindow,
     "trust a key or identity that --trusted lists no more"},
    {OptionId::Unregister, "--unregister", nullptr, nullptr, kWithWindow,

     "remove the file-manager entries that Tamsel wrote for\n"
     "this user, and say which"},
    {OptionId::Version, "--version", nullptr, nullptr, kWithAnything, "print the version and exit"},
    {OptionId::Help, "--help", "-h", nullptr, kWithAnything, "print this help and exit"},
};

// The whole argument must match a name, so a value cannot be joined to its option: "--key=K" is
// not found and is reported as unknown. The pointer leads into the constant table and stays valid.
const OptionSpec* FindOption(const std::string& argument) {
    for (const OptionSpec& option : kOptions) {
        if (argument == option.name ||
            (option.shortName != nullptr && argument == option.shortName))
            return &option;
    }
    return nullptr;
}

} // namespace

// The span refers to the constant table, so it may be kept for as long as the program runs.
std::span<const OptionSpec> Options() {
    return kOptions;
}

namespace {
const char* g_commandName = "tamsel";
} // namespace

// Only the pointer is kept, so the name must outlive later calls of PrintUsage, as a string
// literal does. Call this before the usage is printed, or it says "tamsel".
void SetCommandName(const char* name) {
    g_commandName = name;
}

void PrintUsage(std::FILE* stream) {
    const std::string name = g_commandName;
    const std::string indent(name.size() - std::string_view("tamsel").size(), ' ');
    std::fputs(("Usage: " + name + " [--] [FILE]\n       " + name +
                " --verify [--report REPORT] [--key KEY] [--] FILE [HASH]\n       " + name +
                " --verify [--bundle B] [--trusted-root FILE]\n" + indent +
                "                       [--key KEY.pem | --certificate-identity ID\n" + indent +
                "                        --certificate-oidc-issuer URL |\n" + indent +
                "                        --repository OWNER/NAME] [--] FILE\n       " + name +
                " --check [--quiet | --status] [--ignore-missing] [--strict]\n" + indent +
                "                      [--warn] [--key KEY [--signature SIG]]\n" + indent +
                "                      [--certificate-identity ID\n" + indent +
                "                       --certificate-oidc-issuer URL |\n" + indent +
                "                       --repository OWNER/NAME]\n" + indent +
                "                      [--namespace NS] [--principal NAME]\n" + indent +
                "                      [--trusted-root FILE]\n" + indent +
                "                      [--require-signature] [--unlisted] [--] [LIST...]\n       " +
                name + " --list LIST\n       " + name + " --make PATH...\n       " + name +
                " --compare A B\n       " + name +
                " --create [--algorithm A] [--tag] [--recursive] [--output LIST]\n" + indent +
                "                [--sign KIND[:KEY]] [--] PATH...\n       " + name +
                " --sign KIND[:KEY] [--namespace NS] LIST\n       " + name +
                " --trusted | --publishers | --forget FINGERPRINT\n       " + name +
                " --unregister | --version | --help\n")
                   .c_str(),
               stream);
    std::fputs("\n"
               "Tamsel tells whether a downloaded file is the file its publisher meant.\n"
               "Name the file, paste the MD5, SHA1, SHA256, SHA512 or CRC32 hash text from\n"
               "the download page and press \"Verify Hash\".\n"
               "\n"
               "  FILE             put this file's path into the path box\n",
               stream);
    constexpr int kHelpColumn = 19;
    for (const OptionSpec& option : kOptions) {
        std::string left = "  ";
        if (option.shortName != nullptr)
            (left += option.shortName) += ", ";
        left += option.name;
        if (option.argument != nullptr)
            (left += ' ') += option.argument;
        std::string_view help = option.help;
        // A name longer than its column has its words on the lines below.
        if (left.size() >= kHelpColumn) {
            std::fprintf(stream, "%s\n", left.c_str());
            left.clear();
        }
        left.append(kHelpColumn - left.size(), ' ');
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            std::fprintf(stream, "%s%.*s\n", left.c_str(),
                         static_cast<int>(help.substr(0, end).size()), help.data());
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
            left.assign(kHelpColumn, ' ');
        }
    }
}

namespace {

// The actions an option's use names, in words: "--check or --verify".
std::string UseWords(unsigned use) {
    std::vector<std::string> words;
    if ((use & kWithCheck) != 0)
        words.emplace_back("--check");
    if ((use & kWithVerify) == kWithVerify)
        words.emplace_back("--verify");
    else if ((use & kWithVerifySigned) != 0)
        words.emplace_back("--verify FILE without a hash text");
    else if ((use & kWithVerifyHash) != 0)
        words.emplace_back("--verify FILE HASH");
    if ((use & kWithList) != 0)
        words.emplace_back("--list");
    if ((use & kWithCreate) != 0)
        words.emplace_back("--create");
    if ((use & kWithSign) != 0 && (use & kWithCreate) == 0)
        words.emplace_back("--sign");
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return joined;
}

CommandLineRequest Refused(std::string error) {
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Usage;
    request.error = std::move(error);
    return request;
}

// Where the value of an option that takes one goes.
std::string* ValueOf(OptionId id, CommandLineRequest& request) {
    CheckOptions& check = request.check;
    switch (id) {
    case OptionId::Report:
        return &request.report;
    case OptionId::Key:
        return &check.key;
    case OptionId::Signature:
        return &check.signature;
    case OptionId::Namespace:
        return &check.sshNamespace;
    case OptionId::Principal:
        return &check.sshPrincipal;
    case OptionId::CertificateIdentity:
        return &check.certificateIdentity;
    case OptionId::CertificateIssuer:
        return &check.certificateIssuer;
    case OptionId::Repository:
        return &check.repository;
    case OptionId::TrustedRoot:
        return &check.trustedRoot;
    case OptionId::Bundle:
        return &request.bundle;
    case OptionId::Algorithm:
        return &request.algorithm;
    case OptionId::Output:
        return &request.output;
    case OptionId::Sign:
        return &request.sign;
    default:
        return nullptr;
    }
}

// Where a flag goes.
bool* FlagOf(OptionId id, CommandLineRequest& request) {
    CheckOptions& check = request.check;
    switch (id) {
    case OptionId::Quiet:
        return &check.quiet;
    case OptionId::Status:
        return &check.status;
    case OptionId::IgnoreMissing:
        return &check.run.ignoreMissing;
    case OptionId::Strict:
        return &check.strict;
    case OptionId::Warn:
        return &check.warn;
    case OptionId::RequireSignature:
        return &check.requireSignature;
    case OptionId::Unlisted:
        return &check.unlisted;
    case OptionId::Tag:
        return &request.tag;
    case OptionId::Recursive:
        return &request.recursive;
    default:
        return nullptr;
    }
}

} // namespace

CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    using Action = CommandLineRequest::Action;
    CommandLineRequest request;
    std::vector<std::string> positional;
    std::vector<const OptionSpec*> given; // every option, in the order given
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const OptionSpec* option = options ? FindOption(argument) : nullptr;
        if (option == nullptr) {
            if (options && argument.size() > 1 && argument[0] == '-')
                return Refused("unknown option " + argument);
            positional.push_back(argument);
            continue;
        }
        switch (option->id) {
        case OptionId::EndOfOptions:
            options = false;
            continue;
        case OptionId::Version:
            request.action = Action::Version;
            return request;
        case OptionId::Help:
            request.action = Action::Help;
            return request;
        case OptionId::Unregister:
        case OptionId::Trusted:
        case OptionId::Publishers:
            if (arguments.size() != 1)
                return Refused(argument + " takes no other argument");
            request.action = option->id == OptionId::Trusted      ? Action::Trusted
                             : option->id == OptionId::Publishers ? Action::Publishers
                                                                  : Action::Unregister;
            return request;
        case OptionId::Make:
            if (i != 0 || arguments.size() < 2)
                return Refused("--make takes the files and folders to list, and nothing else");
#ifdef _WIN32
            return Refused("the Windows window makes no lists yet: tamsel-cli --create makes "
                           "them");
#else
            request.action = Action::Make;
            // After "--", every argument is a path, even one with a dash.
            request.lists.assign(arguments.begin() + (arguments[1] == "--" ? 2 : 1),
                                 arguments.end());
            if (request.lists.empty())
                return Refused("--make takes the files and folders to list, and nothing else");
            return request;
#endif
        case OptionId::Watch:
            if (i != 0 || arguments.size() > 3 || (arguments.size() == 3 && arguments[1] != "--"))
                return Refused("--watch takes the folder to watch, if any, and nothing else");
#ifdef _WIN32
            return Refused("tamsel-cli watches no folder on Windows yet");
#else
            request.action = Action::Watch;
            if (arguments.size() > 1 && arguments.back() != "--")
                request.file = arguments.back();
            return request;
#endif
        case OptionId::Compare:
            if (arguments.size() != 3 || i != 0)
                return Refused("--compare takes two files, A and B, and nothing else");
            request.action = Action::Compare;
            request.file = arguments[1];
            request.hash = arguments[2];
            return request;
        case OptionId::Forget:
            if (arguments.size() != 2 || i != 0 || arguments[1].empty())
                return Refused("--forget takes one fingerprint, as --trusted lists it, and "
                               "nothing else");
            request.action = Action::Forget;
            request.forget = arguments[1];
            return request;
        case OptionId::Verify:
        case OptionId::Check:
        case OptionId::Create:
        case OptionId::List: {
            const Action action = option->id == OptionId::Verify   ? Action::Verify
                                  : option->id == OptionId::Check  ? Action::Check
                                  : option->id == OptionId::Create ? Action::Create
                                                                   : Action::List;
            if (request.action != Action::Run && request.action != action)
                return Refused("--verify, --check, --create and --list cannot be given together");
            request.action = action;
            continue;
        }
        default:
            break;
        }
        given.push_back(option);
        if (std::string* value = ValueOf(option->id, request)) {
            // An empty value would quietly mean nothing.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Refused(argument + " needs " +
                               (option->id == OptionId::Namespace ||
                                        option->id == OptionId::Principal ||
                                        option->id == OptionId::Algorithm
                                    ? "a name"
                                : option->id == OptionId::CertificateIdentity ||
                                        option->id == OptionId::CertificateIssuer ||
                                        option->id == OptionId::Repository
                                    ? "a value"
                                    : "a file name"));
            // Given twice, one of the two would be dropped unsaid.
            if (std::count(given.begin(), given.end(), option) > 1)
                return Refused(std::string(option->name) + " is given twice");
            *value = arguments[++i];
        } else if (bool* flag = FlagOf(option->id, request)) {
            *flag = true;
        }
    }

    // --sign alone signs the list named.
    const bool signAlone = request.action == Action::Run && !request.sign.empty();
    if (signAlone)
        request.action = Action::Sign;
    // What was asked, and so what each option given may go with.
    unsigned use = kWithWindow;
    switch (request.action) {
    case Action::Verify:
        if (positional.empty() || positional.size() > 2)
            return Refused("--verify needs a file, and its hash text unless a list beside it "
                           "names it");
        use = positional.size() == 2 ? kWithVerifyHash : kWithVerifySigned;
        break;
    case Action::Check:
        use = kWithCheck;
        break;
    case Action::List:
        use = kWithList;
        break;
    case Action::Create:
        use = kWithCreate;
        break;
    case Action::Sign:
        use = kWithSign;
        break;
    default:
        break;
    }
    for (const OptionSpec* option : given) {
        if ((option->use & use) != 0)
            continue;
        if (use == kWithVerifyHash && (option->use & kWithVerifySigned) != 0)
            return Refused(std::string(option->name) +
                           " is for a signature, and --verify FILE HASH checks none: give no "
                           "hash text with it");
        return Refused(std::string(option->name) + " goes with " + UseWords(option->use));
    }

    // Who must have signed: a key, or a Sigstore identity with its issuer.
    const CheckOptions& check = request.check;
    if (check.certificateIdentity.empty() != check.certificateIssuer.empty())
        return Refused("--certificate-identity and --certificate-oidc-issuer go together");
    if (!check.repository.empty() && (!check.key.empty() || !check.certificateIdentity.empty()))
        return Refused("--repository cannot be given with --key or --certificate-identity");
    if (!check.repository.empty() &&
        (check.repository.find('/') == std::string::npos || check.repository.front() == '/' ||
         check.repository.back() == '/' ||
         check.repository.find('/') != check.repository.rfind('/')))
        return Refused("--repository takes OWNER/NAME, as GitHub names a repository");
    if (!check.certificateIdentity.empty() && !check.key.empty())
        return Refused("--key and --certificate-identity cannot be given together");

    switch (request.action) {
    case Action::Check:
        if (!check.signature.empty() && positional.size() > 1)
            return Refused("--signature names the signature of one list");
        request.lists = positional;
        return request;
    case Action::Create:
        if (positional.empty())
            return Refused("--create needs the files (or, with --recursive, folders) to list");
        if (!request.sign.empty() && request.output.empty())
            return Refused("--sign with --create needs --output LIST: a list is signed where it "
                           "is written");
        request.lists = positional;
        return request;
    case Action::Sign:
        if (positional.size() != 1)
            return Refused("--sign KIND[:KEY] takes the one checksum list to sign");
        request.lists = positional;
        return request;
    case Action::List:
        if (positional.size() != 1)
            return Refused("--list takes one checksum list and nothing else");
        request.file = positional[0];
        return request;
    case Action::Verify:
        request.file = positional[0];
        if (positional.size() == 2)
            request.hash = positional[1];
        else
            request.discover = true;
        return request;
    default:
        break;
    }
    if (positional.size() > 1)
        return Refused("only one file can be given");
    if (!positional.empty())
        request.file = positional[0];
    return request;
}

} // namespace tamsel
