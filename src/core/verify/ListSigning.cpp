#include "core/verify/ListSigning.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/checksum/ChecksumLine.h"
#include "core/io/NativePath.h"
#include "core/io/ScratchFolder.h"
#include "core/io/WholeFile.h"
#include "core/process/Process.h"
#include "core/report/ReportFile.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/SignedListRead.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// Where each tool's signature goes beside the list, as Tamsel and the
// tool's own users look for it.
const char* SignatureSuffix(SigningTool tool) {
    switch (tool) {
    case SigningTool::Minisign:
        return ".minisig";
    case SigningTool::OpenPgp:
        return ".asc";
    case SigningTool::Signify:
    case SigningTool::Ssh:
        break;
    }
    return ".sig";
}

const char* ToolName(SigningTool tool) {
    switch (tool) {
    case SigningTool::Minisign:
        return "minisign";
    case SigningTool::Signify:
        return "signify";
    case SigningTool::Ssh:
        return "ssh-keygen";
    case SigningTool::OpenPgp:
        break;
    }
    return "gpg";
}

std::string HomeFile(const char* below) {
    const char* home = std::getenv("HOME");
    return home == nullptr || *home == '\0' ? std::string() : std::string(home) + "/" + below;
}

// The public half of a key file named as its tool names them: KEY.pub for
// ssh-keygen's KEY, minisign's and signify's NAME.pub beside NAME.key or
// NAME.sec.
std::string PublicKeyFile(SigningTool tool, const std::string& secret) {
    if (tool == SigningTool::Ssh)
        return secret.ends_with(".pub") ? secret : secret + ".pub";
    // minisign -G keeps the secret key in ~/.minisign and writes the public
    // one into the folder it was run in.
    if (tool == SigningTool::Minisign && secret == HomeFile(".minisign/minisign.key") &&
        !fs::exists(NativePath(HomeFile(".minisign/minisign.pub"))))
        return "minisign.pub";
    for (const char* suffix : {".key", ".sec"}) {
        if (secret.ends_with(suffix))
            return secret.substr(0, secret.size() - 4) + ".pub";
    }
    return secret + ".pub";
}

SigningResult Failed(SigningResult result, std::string problem) {
    result.problem = std::move(problem);
    return result;
}

} // namespace

namespace {

// The colon-separated fields of a line of gpg's machine-readable output.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t colon = line.find(':', start);
        fields.push_back(
            line.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos)
            return fields;
        start = colon + 1;
    }
}

bool IsHex(std::string_view text) {
    return !text.empty() &&
           text.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

} // namespace

std::vector<GpgSecretKey> GpgSecretKeys(std::string_view colons) {
    std::vector<GpgSecretKey> keys;
    bool awaitFingerprint = false; // a sec line came; its fpr line is the key's own
    for (std::string_view line : SplitLines(colons)) {
        const std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "sec") {
            awaitFingerprint = true;
        } else if (fields[0] == "ssb") {
            awaitFingerprint = false; // a subkey's fingerprint is not the key's
        } else if (fields[0] == "fpr" && awaitFingerprint) {
            awaitFingerprint = false;
            if (fields.size() > 9 && IsHex(fields[9]))
                keys.push_back({std::string(fields[9]), {}});
        } else if (fields[0] == "uid" && !keys.empty() && keys.back().userId.empty() &&
                   fields.size() > 9) {
            keys.back().userId = std::string(fields[9]);
        }
    }
    return keys;
}

std::string SignatureCreatedBy(std::string_view status) {
    for (std::string_view line : SplitLines(status)) {
        if (!line.starts_with("[GNUPG:] SIG_CREATED "))
            continue;
        const std::string_view fingerprint = line.substr(line.rfind(' ') + 1);
        if (IsHex(fingerprint))
            return std::string(fingerprint);
    }
    return {};
}

std::string SigningProgram(SigningTool tool) {
#ifndef _WIN32
    // Debian names OpenBSD's signify so.
    if (tool == SigningTool::Signify)
        return "signify-openbsd";
#endif
    return ToolName(tool);
}

std::optional<SigningRequest> ParseSigningKind(std::string_view text, std::string& problem) {
    const std::size_t colon = text.find(':');
    const std::string_view kind = text.substr(0, colon);
    SigningRequest request;
    if (colon != std::string_view::npos)
        request.key = std::string(text.substr(colon + 1));
    if (kind == "minisign") {
        request.tool = SigningTool::Minisign;
        if (request.key.empty())
            request.key = HomeFile(".minisign/minisign.key");
    } else if (kind == "signify") {
        request.tool = SigningTool::Signify;
    } else if (kind == "ssh") {
        request.tool = SigningTool::Ssh;
    } else if (kind == "openpgp" || kind == "gpg") {
        request.tool = SigningTool::OpenPgp;
    } else {
        problem = "--sign takes minisign[:KEY], signify:KEY, ssh:KEY or openpgp[:KEY]";
        return std::nullopt;
    }
    if (request.key.empty() && request.tool != SigningTool::OpenPgp) {
        problem = std::string("--sign ") + std::string(kind) +
                  " needs the secret key's file: " + std::string(kind) + ":KEY";
        return std::nullopt;
    }
    return request;
}

std::optional<Algorithm> ChecksumAnyoneCanMatch(std::string_view text, std::string_view list) {
    // Each line as the first reader that takes it takes it: a GNU line whose
    // name ends in eight digits ("backup 20240101") is no SFV line.
    ChecksumListReader readers[] = {ChecksumListReader::ForList(list), ChecksumListReader(),
                                    ChecksumListReader({}, true)};
    bool first = true;
    for (std::string_view line : SplitLines(text)) {
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        first = false;
        for (ChecksumListReader& reader : readers) {
            const std::optional<ChecksumLine> read = reader.Read(line);
            if (!read || !read->Valid())
                continue;
            if (!CatchesTampering(read->kind))
                return read->kind;
            break;
        }
    }
    return std::nullopt;
}

SigningResult SignList(const SigningRequest& request, FileSystem& files) {
    SigningResult result;
    result.signatureFile = request.list + SignatureSuffix(request.tool);
    const std::string tool = ToolName(request.tool);
    std::string text;
    if (request.listText)
        text = *request.listText;
    else if (!ReadWholeFile(request.list, nullptr, files, std::size_t{1} << 30, text).Read())
        return Failed(result, request.list + " cannot be read");
    // A signature cannot vouch for a file through a checksum anyone can
    // match: a list with such lines is not signed. Its lines are read as
    // its name says and as any other tool may read them (GNU and BSD
    // lines, SFV lines), a byte-order mark before the first aside.
    if (const std::optional<Algorithm> weak = ChecksumAnyoneCanMatch(text, request.list))
        return Failed(result, request.list + " holds " + InfoFor(*weak).name +
                                  " lines, which anyone can match with another file: a "
                                  "signature cannot vouch for a file through them");
    // Its public half is found before the tool asks for any passphrase.
    std::string publicKeyFile;
    if (request.tool != SigningTool::OpenPgp) {
        publicKeyFile = PublicKeyFile(request.tool, request.key);
        if (!ReadSmallFile(publicKeyFile, files))
            return Failed(result, "the key's public half " + publicKeyFile +
                                      " cannot be read, to check the signature back");
    }

    // A copy of the list, in a folder of Tamsel's own, is what the tool signs
    // and what is checked back, with nothing else beside it.
    const ScratchFolder scratch("sign-");
    if (scratch.Path().empty())
        return Failed(result, "Tamsel has no folder of its own to sign in");
    const fs::path folder = NativePath(scratch.Path());
    const std::string copy = Utf8Path(folder / NativePath(request.list).filename());
    const std::string signature = copy + SignatureSuffix(request.tool);
    if (WriteWholeFile(copy, text, files) != ReportWrite::Written)
        return Failed(result, "the list could not be copied to sign it");

    std::vector<std::string> arguments;
    const std::string status = Utf8Path(folder / "gpg-status");
    switch (request.tool) {
    case SigningTool::Minisign:
    case SigningTool::Signify:
        arguments = {"-S", "-s", request.key, "-m", copy, "-x", signature};
        break;
    case SigningTool::Ssh:
        arguments = {"-Y", "sign", "-n", request.sshNamespace, "-f", request.key, copy};
        break;
    case SigningTool::OpenPgp:
        arguments = {"--armor", "--detach-sign", "--status-file", status, "--output", signature};
        if (!request.key.empty())
            arguments.insert(arguments.end(), {"--local-user", request.key});
        arguments.push_back(copy);
        break;
    }
    const int exit = RunProgramOnTerminal(SigningProgram(request.tool), arguments);
    if (exit == -1)
        return Failed(result,
                      SigningProgram(request.tool) + " could not be started: is it installed?");
    if (exit > 128)
        return Failed(result,
                      tool + " ended without signing (signal " + std::to_string(exit - 128) + ")");
    const std::optional<std::string> made = ReadSmallFile(signature, files);
    if (exit != 0 || !made || made->empty())
        return Failed(result,
                      tool + " did not sign the list (exit status " + std::to_string(exit) + ")");

    // The public key that must vouch for it.
    std::string publicKey;
    if (request.tool == SigningTool::OpenPgp) {
        const std::string fingerprint =
            SignatureCreatedBy(ReadSmallFile(status, files).value_or(""));
        if (!fingerprint.empty())
            publicKey = RunProgram("gpg", {"--armor", "--export", fingerprint}).output;
        if (publicKey.empty())
            return Failed(result, "gpg signed, but its public key could not be exported to "
                                  "check the signature back");
    } else {
        const std::optional<std::string> read = ReadSmallFile(publicKeyFile, files);
        if (!read)
            return Failed(result, tool + " signed, but its public key " + publicKeyFile +
                                      " cannot be read to check the signature back");
        publicKey = *read;
    }
    std::string problem;
    const std::optional<KeySet> keys = GivenKeySet(publicKey, problem);
    if (!keys)
        return Failed(result, "the signing key's public half is no key Tamsel reads: " + problem);
    ListPolicy policy;
    policy.sshNamespace = request.sshNamespace;
    const SignedListRead read = ReadListForCheck(copy, nullptr, *keys, policy, true, files);
    if (read.decision)
        result.checked = read.decision->signature;
    if (!read.decision || result.checked.outcome != SignatureOutcome::Good)
        return Failed(result, "the signature " + tool + " made does not check back good");

    // Said of where it is put, not of the copy.
    result.checked.signatureFile = result.signatureFile;
    if (request.listText && WriteWholeFile(request.list, text, files) != ReportWrite::Written)
        return Failed(result, request.list + " cannot be written");
    if (WriteWholeFile(result.signatureFile, *made, files) != ReportWrite::Written)
        return Failed(result, result.signatureFile + " cannot be written");
    result.good = true;
    return result;
}

} // namespace tamsel
