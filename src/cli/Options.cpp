/*
 * Turns the arguments into a CommandLineRequest and prints the help. The table kOptions serves
 * both: ParseArguments finds options in it and PrintUsage describes them from it. Parsing first
 * walks the arguments from left to right, then judges combinations, because options may come in
 * any order and a conflict shows only at the end. A mistake becomes the action Usage with a
 * message in error; the parser itself prints nothing.
 */
#include "cli/Options.h"

#include <string_view>

#include "core/signature/SigstoreBundle.h"

namespace tamsel {

namespace {

// An entry holds the id, the long name, the short name or null, the name of its value or null, and
// the help text. The value's name is only for display: whether an option takes a value is settled
// by its case in ParseArguments, and an entry without a case there would be accepted and do
// nothing. Line breaks in the help are where PrintUsage starts a new line behind 19 blanks, so a
// piece of up to 61 characters fits 80 columns.
constexpr OptionSpec kOptions[] = {
    {OptionId::Verify, "--verify", nullptr, nullptr,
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
    {OptionId::Report, "--report", nullptr, "REPORT",
     "with --verify, also write the report: HTML for a name\n"
     "ending in .html, plain text otherwise"},
    {OptionId::Check, "--check", nullptr, nullptr,
     "verify every file that the checksum lists name (as\n"
     "sha256sum, md5sum or \"SHA256 (name) = hash\" lines write\n"
     "them; MD5, SHA1, SHA224, SHA256, SHA384 and SHA512 told\n"
     "per line, BLAKE2b and SHA3 where the line names them),\n"
     "relative to the list's folder; \"-\" or no LIST reads\n"
     "the list from standard input. Prints \"name: OK\" or\n"
     "\"name: FAILED\"; exit status 0 when every file matched"},
    {OptionId::List, "--list", nullptr, nullptr,
     "open the list window for LIST: every file it names\n"
     "checked as --check checks it, a row each, with counts,\n"
     "Stop, and CSV and HTML export"},
    {OptionId::Quiet, "--quiet", nullptr, nullptr,
     "with --check, print nothing for a file that is OK"},
    {OptionId::Status, "--status", nullptr, nullptr,
     "with --check, print nothing: the exit status tells"},
    {OptionId::IgnoreMissing, "--ignore-missing", nullptr, nullptr,
     "with --check, pass over files that do not exist"},
    {OptionId::Strict, "--strict", nullptr, nullptr,
     "with --check, fail on improperly formatted lines"},
    {OptionId::Warn, "--warn", "-w", nullptr, "with --check, name each improperly formatted line"},
    {OptionId::Key, "--key", nullptr, "KEY",
     "with --check, check each list's minisign, signify,\n"
     "OpenPGP, SSH or Sigstore signature (LIST.minisig,\n"
     "LIST.sig or LIST.sigstore.json beside it, or the list\n"
     "itself when signify embedded it) with this public key,\n"
     "SSH allowed signers file or PEM public key (a Sigstore\n"
     "managed key); only the bytes a good signature covers\n"
     "are read. With --verify, the same for its list or FILE"},
    {OptionId::Signature, "--signature", nullptr, "SIG",
     "with --check, the list's signature is this file"},
    {OptionId::Namespace, "--namespace", nullptr, "NS",
     "the namespace an SSH signature must have been made for\n"
     "(ssh-keygen -Y sign -n NS); \"file\" unless given"},
    {OptionId::CertificateIdentity, "--certificate-identity", nullptr, "ID",
     "a Sigstore signature is good only when its certificate\n"
     "names this identity (an e-mail address or a URI, in\n"
     "full); give --certificate-oidc-issuer with it"},
    {OptionId::CertificateIssuer, "--certificate-oidc-issuer", nullptr, "URL",
     "the OIDC issuer that must have vouched for that\n"
     "identity, as the certificate names it"},
    {OptionId::TrustedRoot, "--trusted-root", nullptr, "FILE",
     "check Sigstore signatures against this trusted root\n"
     "(trusted_root.json) instead of the one Tamsel ships:\n"
     "the Sigstore public-good instance's, as of " TAMSEL_SIGSTORE_ROOT_DATE},
    {OptionId::Bundle, "--bundle", nullptr, "B",
     "with --verify FILE, FILE's own signature is this file\n"
     "(a Sigstore bundle or an SSH signature)"},
    {OptionId::RequireSignature, "--require-signature", nullptr, nullptr,
     "with --check, a list without a good signature fails\n"
     "and none of its files is checked"},
    {OptionId::EndOfOptions, "--", nullptr, nullptr,
     "end of options: what follows is FILE (and HASH), even\n"
     "when it starts with a dash"},
    {OptionId::Unregister, "--unregister", nullptr, nullptr,
     "remove the file-manager entries that Tamsel wrote for\n"
     "this user, and say which"},
    {OptionId::Version, "--version", nullptr, nullptr, "print the version and exit"},
    {OptionId::Help, "--help", "-h", nullptr, "print this help and exit"},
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
    // Continuation lines are laid out for the 6 letters of "tamsel" and move right by what a
    // longer name adds: "tamsel-cli" has 10, so 4 blanks. The subtraction is unsigned, so the name
    // must have at least 6 characters.
    const std::string indent(name.size() - std::string_view("tamsel").size(), ' ');
    // This summary is written by hand and does not follow the table; a new option has to be added
    // here as well.
    std::fputs(("Usage: " + name + " [--] [FILE]\n       " + name +
                " --verify [--report REPORT] [--key KEY] [--] FILE [HASH]\n       " + name +
                " --verify [--bundle B] [--trusted-root FILE]\n" + indent +
                "                       [--key KEY.pem | --certificate-identity ID\n" + indent +
                "                        --certificate-oidc-issuer URL] [--] FILE\n       " + name +
                " --check [--quiet | --status] [--ignore-missing] [--strict]\n" + indent +
                "                      [--warn] [--key KEY [--signature SIG]]\n" + indent +
                "                      [--certificate-identity ID\n" + indent +
                "                       --certificate-oidc-issuer URL]\n" + indent +
                "                      [--namespace NS] [--trusted-root FILE]\n" + indent +
                "                      [--require-signature] [--] [LIST...]\n       " + name +
                " --list LIST\n       " + name + " --unregister | --version | --help\n")
                   .c_str(),
               stream);
    std::fputs("\n"
               "Tamsel tells whether a downloaded file is the file its publisher meant.\n"
               "Name the file, paste the MD5, SHA1, SHA256 or SHA512 hash text from the\n"
               "download page and press \"Verify Hash\".\n"
               "\n"
               "  FILE             put this file's path into the path box\n",
               stream);
    // The help text starts after 19 characters, the same column as the FILE line printed above, so
    // the two must change together.
    constexpr int kHelpColumn = 19;
    for (const OptionSpec& option : kOptions) {
        // The left part is built up as in "  -w, --warn", which has 12 characters and gets 7
        // blanks to reach the column.
        std::string left = "  ";
        if (option.shortName != nullptr)
            (left += option.shortName) += ", ";
        left += option.name;
        if (option.argument != nullptr)
            (left += ' ') += option.argument;
        std::string_view help = option.help;
        // A name longer than its column has its words on the lines below.
        if (left.size() >= kHelpColumn) {
            // "  --ignore-missing" has 18 characters and still fits with one blank. "
            // --require-signature" has 21 and gets a line of its own; left is then empty and is
            // filled with 19 blanks.
            std::fprintf(stream, "%s\n", left.c_str());
            left.clear();
        }
        // The left part is shorter than the column by now, so this subtraction cannot wrap round.
        left.append(kHelpColumn - left.size(), ' ');
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            // The piece does not end in a null character, so its length is given as the precision.
            // For the last piece end is npos, and substr then takes all that is left.
            std::fprintf(stream, "%s%.*s\n", left.c_str(),
                         static_cast<int>(help.substr(0, end).size()), help.data());
            // One more than the piece is removed to drop the line break as well. The last piece
            // has none, so the whole rest goes and the loop ends.
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
            left.assign(kHelpColumn, ' ');
        }
    }
}

// The arguments come without the program's name. The first mistake found decides the message, and
// the fields filled in up to then stay in the request.
CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    using Action = CommandLineRequest::Action;
    CommandLineRequest request;
    std::vector<std::string> positional;
    std::string checkOption; // the first option that belongs to --check
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Once "--" has been seen nothing is looked up any more, so a second "--" is a file name
        // like any other.
        const OptionSpec* option = options ? FindOption(argument) : nullptr;
        if (option == nullptr) {
            // A lone "-" has size 1 and passes as a positional argument, which --check reads as
            // standard input. An empty argument gets through in the same way.
            if (options && argument.size() > 1 && argument[0] == '-') {
                request.action = Action::Usage;
                request.error = "unknown option " + argument;
                return request;
            }
            positional.push_back(argument);
            continue;
        }
        switch (option->id) {
        case OptionId::EndOfOptions:
            options = false;
            break;
        // --version and --help answer at once and leave the rest unread: "--help --nonsense"
        // prints the help, while "--nonsense --help" is an error.
        case OptionId::Version:
            request.action = Action::Version;
            return request;
        case OptionId::Help:
            request.action = Action::Help;
            return request;
        case OptionId::Unregister:
            // --unregister has to be the whole command line. The error text is set in both cases,
            // but it matters only with Usage.
            request.action = arguments.size() == 1 ? Action::Unregister : Action::Usage;
            request.error = "--unregister takes no other argument";
            return request;
        case OptionId::Verify:
        case OptionId::Check:
        case OptionId::List: {
            const Action action = option->id == OptionId::Verify  ? Action::Verify
                                  : option->id == OptionId::Check ? Action::Check
                                                                  : Action::List;
            // Run means that no command has been named yet. Naming the same one twice does no
            // harm; naming two different ones is refused, whichever comes first.
            if (request.action != Action::Run && request.action != action) {
                request.action = Action::Usage;
                request.error = "--verify, --check and --list cannot be given together";
                return request;
            }
            request.action = action;
            break;
        }
        case OptionId::Key:
        case OptionId::Signature: {
            // The next argument is the value whatever it looks like, so "--key --strict" names a
            // key file called "--strict". An empty value is refused because the checks after the
            // loop take an empty string to mean that the option was not given.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                request.action = Action::Usage;
                request.error = argument + " needs a file name";
                return request;
            }
            (option->id == OptionId::Key ? request.check.key : request.check.signature) =
                arguments[++i];
            // A key serves --verify's lists too.
            if (checkOption.empty() && option->id != OptionId::Key)
                checkOption = argument;
            break;
        }
        case OptionId::Namespace:
        case OptionId::CertificateIdentity:
        case OptionId::CertificateIssuer:
        case OptionId::TrustedRoot:
        case OptionId::Bundle: {
            // These options are not noted in checkOption, since that would refuse them with
            // --verify.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                request.action = Action::Usage;
                request.error = argument + (option->id == OptionId::Namespace ? " needs a name"
                                            : option->id == OptionId::TrustedRoot ||
                                                    option->id == OptionId::Bundle
                                                ? " needs a file name"
                                                : " needs a value");
                return request;
            }
            // The chain picks the string to fill, with the bundle as what remains, so a new id in
            // this group needs its own branch before the last. Stepping i past the value keeps the
            // loop from reading it again as an argument, and a repeated option overwrites the
            // earlier value.
            CheckOptions& check = request.check;
            (option->id == OptionId::Namespace             ? check.sshNamespace
             : option->id == OptionId::CertificateIdentity ? check.certificateIdentity
             : option->id == OptionId::CertificateIssuer   ? check.certificateIssuer
             : option->id == OptionId::TrustedRoot         ? check.trustedRoot
                                                           : request.bundle) = arguments[++i];
            break;
        }
        case OptionId::RequireSignature:
            request.check.requireSignature = true;
            if (checkOption.empty())
                checkOption = argument;
            break;
        case OptionId::Report:
            // An empty name would quietly write nothing.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                request.action = Action::Usage;
                request.error = "--report needs a file name";
                return request;
            }
            request.report = arguments[++i];
            break;
        case OptionId::Quiet:
        case OptionId::Status:
        case OptionId::IgnoreMissing:
        case OptionId::Strict:
        case OptionId::Warn: {
            // The chain yields the flag itself, not a copy, so the assignment at its end sets it
            // in the request.
            CheckOptions& check = request.check;
            (option->id == OptionId::Quiet           ? check.quiet
             : option->id == OptionId::Status        ? check.status
             : option->id == OptionId::IgnoreMissing ? check.run.ignoreMissing
             : option->id == OptionId::Strict        ? check.strict
                                                     : check.warn) = true;
            // Only the first such option is kept, for the message: "--strict --warn FILE" says
            // that --strict goes with --check.
            if (checkOption.empty())
                checkOption = argument;
            break;
        }
        }
    }
    // Who must have signed: a key, or a Sigstore identity with its issuer.
    const CheckOptions& check = request.check;
    // The two sides differ when exactly one of the options was given. From here on a test of the
    // identity alone covers the issuer too, which the later checks rely on.
    if (check.certificateIdentity.empty() != check.certificateIssuer.empty()) {
        request.action = Action::Usage;
        request.error = "--certificate-identity and --certificate-oidc-issuer go together";
        return request;
    }
    // Both would say who must have signed, so a choice between them is demanded instead of one
    // quietly winning.
    if (!check.certificateIdentity.empty() && !check.key.empty()) {
        request.action = Action::Usage;
        request.error = "--key and --certificate-identity cannot be given together";
        return request;
    }
    // This stands before the branch for --check, which returns early and would otherwise pass over
    // the bundle in silence.
    if (!request.bundle.empty() && request.action != Action::Verify) {
        request.action = Action::Usage;
        request.error = "--bundle goes with --verify";
        return request;
    }
    // --check is settled before checkOption is tested, because the options noted there belong to
    // it. No list at all is allowed and leaves lists empty, which RunCheckCommand takes as
    // standard input.
    if (request.action == Action::Check) {
        if (!request.report.empty()) {
            request.action = Action::Usage;
            request.error = "--report goes with --verify";
            return request;
        }
        // One list or none is fine, as the signature then belongs to that list or to standard
        // input. With two lists it would be unclear which one it signs.
        if (!request.check.signature.empty() && positional.size() > 1) {
            request.action = Action::Usage;
            request.error = "--signature names the signature of one list";
            return request;
        }
        request.lists = positional;
        return request;
    }
    // What gets here is --verify, --list or a plain start, and none of them takes an option noted
    // in checkOption.
    if (!checkOption.empty()) {
        request.action = Action::Usage;
        request.error = checkOption + " goes with --check";
        return request;
    }
    if (request.action == Action::List) {
        // The issuer needs no test of its own, since it cannot be present without the identity,
        // and a bundle has been refused already.
        if (positional.size() != 1 || !check.key.empty() || !check.certificateIdentity.empty() ||
            !check.trustedRoot.empty() || !request.report.empty()) {
            request.action = Action::Usage;
            request.error = "--list takes one checksum list and nothing else";
            return request;
        }
        request.file = positional[0];
        return request;
    }
    if (request.action == Action::Verify) {
        // One argument is the file alone, two are the file and its hash text. A hash text with
        // blanks in it must therefore be quoted to stay one argument.
        if (positional.empty() || positional.size() > 2) {
            request.action = Action::Usage;
            request.error = "--verify needs a file, and its hash text unless a list beside it "
                            "names it";
            return request;
        }
        request.file = positional[0];
        // A hash text and a bundle are two different ways to judge the file, so giving both is
        // refused before either is chosen.
        if (positional.size() == 2 && !request.bundle.empty()) {
            request.action = Action::Usage;
            request.error = "--bundle checks FILE by its signature: give no hash text with it";
            return request;
        }
        // "--verify a.iso HASH" fills in hash. "--verify a.iso" sets discover instead, which asks
        // for the hash or the signature to be looked for beside the file.
        if (positional.size() == 2)
            request.hash = positional[1];
        else
            request.discover = true;
        return request;
    }
    // Only a plain start is left by now. Options that would have no effect on it are refused, so
    // that "--key K FILE" does not open a window that leaves the key unused. The pairs hold
    // pointers into the request, and the first option found in this order is the one named.
    for (const auto& [given, name] :
         {std::pair{&check.key, "--key"},
          std::pair{&check.certificateIdentity, "--certificate-identity"},
          std::pair{&check.trustedRoot, "--trusted-root"}}) {
        if (!given->empty()) {
            request.action = Action::Usage;
            request.error = std::string(name) + " goes with --check or --verify";
            return request;
        }
    }
    if (!request.report.empty()) {
        request.action = Action::Usage;
        request.error = "--report goes with --verify";
        return request;
    }
    // The main dialog has a single path box. With no argument file stays unset, and the dialog
    // opens without one.
    if (positional.size() > 1) {
        request.action = Action::Usage;
        request.error = "only one file can be given";
        return request;
    }
    if (!positional.empty())
        request.file = positional[0];
    return request;
}

} // namespace tamsel
