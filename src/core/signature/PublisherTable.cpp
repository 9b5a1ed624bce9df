#include "core/signature/PublisherTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"
#include "core/io/SafeWrite.h"
#include "core/io/WholeFile.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/SshSignature.h"
#include "core/text/VisibleText.h"
#include "core/text/Wildcard.h"

namespace tamsel {

std::string_view PublisherTableJson(); // generated from res/publishers/publishers.json

namespace {

using Json = nlohmann::json;

// A text of one line, made of printable characters.
bool OneLine(std::string_view text) {
    return !text.empty() && std::none_of(text.begin(), text.end(),
                                         [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool IsDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    }
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// An https address with a host: what the user is shown as the page.
bool IsPage(std::string_view text) {
    constexpr std::string_view kScheme = "https://";
    return OneLine(text) && text.find(' ') == std::string_view::npos && text.starts_with(kScheme) &&
           text.size() > kScheme.size() && text[kScheme.size()] != '/';
}

// The member name of object, a string of one line; why not in problem.
std::optional<std::string> TextOf(const Json& object, const char* name, std::string& problem) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string() ||
        !OneLine(member->get_ref<const std::string&>())) {
        problem = std::string("\"") + name + "\" is missing, or not a text of one line";
        return std::nullopt;
    }
    return member->get<std::string>();
}

std::optional<PublisherSigner> ReadSigner(const Json& object, std::string& problem) {
    if (!object.is_object()) {
        problem = "a signer is not an object";
        return std::nullopt;
    }
    PublisherSigner signer;
    if (object.contains("name")) {
        const auto name = TextOf(object, "name", problem);
        if (!name)
            return std::nullopt;
        signer.name = *name;
    }
    const char* const kinds[] = {"openpgp", "minisign", "signify", "ssh", "sigstore", "repository"};
    const auto given = std::count_if(std::begin(kinds), std::end(kinds),
                                     [&](const char* kind) { return object.contains(kind); });
    if (given != 1) {
        problem = "a signer names no kind, or more than one (openpgp, minisign, signify, ssh, "
                  "sigstore, repository)";
        return std::nullopt;
    }
    for (const auto& item : object.items()) {
        const std::string& member = item.key();
        if (member != "name" && member != "namespace" && member != "issuer" &&
            std::none_of(std::begin(kinds), std::end(kinds),
                         [&](const char* kind) { return member == kind; })) {
            problem = "a signer has an unknown member \"" + VisibleText(member) + "\"";
            return std::nullopt;
        }
    }
    std::string keyProblem;
    if (object.contains("openpgp")) {
        const auto text = TextOf(object, "openpgp", problem);
        if (!text)
            return std::nullopt;
        std::string fingerprint;
        for (const char c : *text) {
            if (c != ' ')
                fingerprint += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (fingerprint.size() != 40 ||
            !std::all_of(fingerprint.begin(), fingerprint.end(),
                         [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            problem = "an OpenPGP fingerprint is not 40 hexadecimal digits";
            return std::nullopt;
        }
        signer.kind = PublisherSigner::Kind::OpenPgp;
        signer.fingerprint = std::move(fingerprint);
    } else if (object.contains("minisign") || object.contains("signify")) {
        const bool minisign = object.contains("minisign");
        const auto text = TextOf(object, minisign ? "minisign" : "signify", problem);
        if (!text)
            return std::nullopt;
        if (!ReadPublicKey("untrusted comment: table\n" + *text + "\n", keyProblem)) {
            problem = std::string("a ") + (minisign ? "minisign" : "signify") +
                      " public key is not one: " + keyProblem;
            return std::nullopt;
        }
        signer.kind = minisign ? PublisherSigner::Kind::Minisign : PublisherSigner::Kind::Signify;
        signer.key = *text;
    } else if (object.contains("ssh")) {
        const auto text = TextOf(object, "ssh", problem);
        const auto nameSpace = text ? TextOf(object, "namespace", problem) : std::nullopt;
        if (!nameSpace)
            return std::nullopt;
        if (!ReadSshPublicKey(*text, keyProblem)) {
            problem = "an SSH public key is not one: " + keyProblem;
            return std::nullopt;
        }
        signer.kind = PublisherSigner::Kind::Ssh;
        signer.key = *text;
        signer.nameSpace = *nameSpace;
    } else if (object.contains("repository")) {
        const auto repository = TextOf(object, "repository", problem);
        if (!repository)
            return std::nullopt;
        const std::size_t slash = repository->find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == repository->size() ||
            repository->find_first_of("/ ", slash + 1) != std::string::npos) {
            problem = "a repository is not OWNER/NAME";
            return std::nullopt;
        }
        signer.kind = PublisherSigner::Kind::Sigstore;
        signer.repository = *repository;
    } else {
        const auto identity = TextOf(object, "sigstore", problem);
        const auto issuer = identity ? TextOf(object, "issuer", problem) : std::nullopt;
        if (!issuer)
            return std::nullopt;
        if (!IsPage(*issuer)) {
            problem = "a Sigstore issuer is not an https address";
            return std::nullopt;
        }
        signer.kind = PublisherSigner::Kind::Sigstore;
        signer.identity = *identity;
        signer.issuer = *issuer;
    }
    if ((signer.kind != PublisherSigner::Kind::Ssh && object.contains("namespace")) ||
        (signer.kind != PublisherSigner::Kind::Sigstore && object.contains("issuer"))) {
        problem = "a signer has a member of another kind's";
        return std::nullopt;
    }
    return signer;
}

std::optional<Publisher> ReadPublisher(const Json& object, std::string& problem) {
    if (!object.is_object()) {
        problem = "a publisher is not an object";
        return std::nullopt;
    }
    Publisher publisher;
    const auto name = TextOf(object, "name", problem);
    const auto page = name ? TextOf(object, "page", problem) : std::nullopt;
    const auto read = page ? TextOf(object, "read", problem) : std::nullopt;
    if (!read)
        return std::nullopt;
    if (!IsPage(*page) || !IsDay(*read)) {
        problem = *name + ": its page is not an https address, or the day it was read not "
                          "YYYY-MM-DD";
        return std::nullopt;
    }
    publisher.name = *name;
    publisher.page = *page;
    publisher.read = *read;
    const auto files = object.find("files");
    const auto signers = object.find("signers");
    if (files == object.end() || !files->is_array() || files->empty() || signers == object.end() ||
        !signers->is_array() || signers->empty()) {
        problem = *name + ": \"files\" or \"signers\" is missing or empty";
        return std::nullopt;
    }
    for (const Json& file : *files) {
        // A pattern of wildcards alone would let the signer vouch for
        // any file at all.
        if (!file.is_string() || !OneLine(file.get_ref<const std::string&>()) ||
            file.get_ref<const std::string&>().find_first_not_of("*?") == std::string::npos ||
            file.get_ref<const std::string&>().find_first_of("/\\") != std::string::npos) {
            problem = *name + ": a file pattern is not a file name's";
            return std::nullopt;
        }
        publisher.files.push_back(file.get<std::string>());
    }
    for (const Json& entry : *signers) {
        auto signer = ReadSigner(entry, problem);
        if (!signer) {
            problem = *name + ": " + problem;
            return std::nullopt;
        }
        publisher.signers.push_back(std::move(*signer));
    }
    return publisher;
}

} // namespace

std::string Publisher::Host() const {
    const std::size_t start = page.find("://");
    const std::size_t from = start == std::string::npos ? 0 : start + 3;
    return page.substr(from, page.find_first_of("/:?#", from) - from);
}

bool PublisherFiles::Cover(const std::vector<std::string>& names) const {
    return !names.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& path) {
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
            return MatchesWildcard(name, pattern);
        });
    });
}

std::string PublisherFiles::WhyNot(const std::vector<std::string>& names) const {
    if (Cover(names))
        return {};
    std::string listed;
    for (const std::string& pattern : patterns)
        (listed += listed.empty() ? "" : ", ") += VisibleText(pattern);
    const std::string whose = VisibleText(publisher) + "'s";
    return "its signer is " + whose + ", which Tamsel's publisher table names for " + whose +
           " files (" + listed + "), not for this one";
}

std::optional<PublisherTable> ReadPublisherTable(std::string_view text, std::string& problem) {
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        problem = "it is not a JSON object";
        return std::nullopt;
    }
    PublisherTable table;
    const auto version = json.find("version");
    if (version == json.end() || !version->is_number_integer() || version->get<long long>() < 1 ||
        version->get<long long>() > 1'000'000'000) {
        problem = "\"version\" is missing, or not a whole number above 0";
        return std::nullopt;
    }
    table.version = version->get<int>();
    const auto date = TextOf(json, "date", problem);
    if (!date)
        return std::nullopt;
    if (!IsDay(*date)) {
        problem = "\"date\" is not YYYY-MM-DD";
        return std::nullopt;
    }
    table.date = *date;
    const auto publishers = json.find("publishers");
    if (publishers == json.end() || !publishers->is_array()) {
        problem = "\"publishers\" is missing";
        return std::nullopt;
    }
    for (const Json& entry : *publishers) {
        auto publisher = ReadPublisher(entry, problem);
        if (!publisher)
            return std::nullopt;
        table.publishers.push_back(std::move(*publisher));
    }
    return table;
}

const PublisherTable& ShippedPublisherTable() {
    static const PublisherTable table = [] {
        std::string problem;
        return ReadPublisherTable(PublisherTableJson(), problem).value_or(PublisherTable{});
    }();
    return table;
}

namespace {

#if !defined(TAMSEL_PUBLISHER_TABLE_KEY)
#define TAMSEL_PUBLISHER_TABLE_KEY ""
#endif

std::mutex g_tableLock;
std::shared_ptr<const PublisherTable> g_table; // none yet: read at the first ask
std::string g_tableKey = TAMSEL_PUBLISHER_TABLE_KEY;
std::string g_note;

constexpr const char* kKeptTable = "publishers.json";
constexpr const char* kKeptSignature = "publishers.json.minisig";

std::string KeptPath(const char* name) {
    const std::string data = ProgramDataFolder();
    return data.empty() ? std::string() : Utf8Path(NativePath(data) / NativePath(name));
}

// Whether table, signed by signature, may take the place of current; why
// not in note. The table read is put in accepted.
bool Acceptable(std::string_view table, std::string_view signature, std::string_view tableKey,
                const PublisherTable& current, std::int64_t now, PublisherTable& accepted,
                std::string& note) {
    std::string problem;
    const std::optional<Ed25519PublicKey> key =
        tableKey.empty()
            ? std::nullopt
            : ReadPublicKey("untrusted comment: table key\n" + std::string(tableKey) + "\n",
                            problem);
    if (!key) {
        note = "this build has no table key, so no table but its own is used";
        return false;
    }
    const std::optional<MinisignSignature> read = ReadMinisignSignature(signature, problem);
    const SignatureVerdict verdict =
        read ? VerifyMinisign(*read, *key, table) : SignatureVerdict::Bad;
    if (verdict == SignatureVerdict::Unavailable) {
        note = "a newer publisher table could not be checked (the cryptographic library refused "
               "it), so it is not used";
        return false;
    }
    if (verdict != SignatureVerdict::Good) {
        note = "a newer publisher table was refused: it is not signed by Tamsel's table key";
        return false;
    }
    std::optional<PublisherTable> parsed = ReadPublisherTable(table, problem);
    if (!parsed) {
        note = "a newer publisher table was refused: " + problem;
        return false;
    }
    if (parsed->version <= current.version) {
        note = "a publisher table of version " + std::to_string(parsed->version) +
               " was refused: the one in use is version " + std::to_string(current.version);
        return false;
    }
    using namespace std::chrono;
    const year_month_day today{floor<days>(sys_seconds{seconds{now}})};
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02u-%02u", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    if (parsed->date > day) {
        note = "a publisher table dated " + parsed->date + " was refused: that is in the future";
        return false;
    }
    accepted = std::move(*parsed);
    note = "publisher table version " + std::to_string(accepted.version) + " of " + accepted.date +
           " is in use";
    return true;
}

// The table kept by an earlier update, if it still holds by the same rules
// against the shipped one.
PublisherTable StartingTable() {
    // Without a table key no table is kept, and the data folder is not
    // even looked for.
    if (g_tableKey.empty())
        return ShippedPublisherTable();
    const std::string tablePath = KeptPath(kKeptTable);
    const std::string signaturePath = KeptPath(kKeptSignature);
    if (tablePath.empty())
        return ShippedPublisherTable();
    const std::optional<std::string> table = ReadSmallFile(tablePath, SystemFileSystem());
    const std::optional<std::string> signature = ReadSmallFile(signaturePath, SystemFileSystem());
    PublisherTable kept;
    std::string note;
    if (table && signature &&
        Acceptable(*table, *signature, g_tableKey, ShippedPublisherTable(),
                   SystemFileSystem().Now(), kept, note))
        return kept;
    return ShippedPublisherTable();
}

} // namespace

std::shared_ptr<const PublisherTable> PublisherTableInUse() {
    const std::lock_guard lock(g_tableLock);
    if (!g_table)
        g_table = std::make_shared<const PublisherTable>(StartingTable());
    return g_table;
}

TableUpdate UpdatePublisherTable(std::string_view table, std::string_view signature,
                                 std::string_view tableKey, std::int64_t now) {
    const std::shared_ptr<const PublisherTable> current = PublisherTableInUse();
    TableUpdate update;
    PublisherTable accepted;
    update.used = Acceptable(table, signature, tableKey, *current, now, accepted, update.note);
    if (update.used) {
        // Kept for the next start: written whole, never through a link; a
        // table that cannot be kept is still used now.
        const std::string tablePath = KeptPath(kKeptTable);
        if (!tablePath.empty()) {
            std::error_code error;
            std::filesystem::create_directories(NativePath(ProgramDataFolder()), error);
            const auto keep = [](const std::string& path, std::string_view bytes) {
                ReplacingFile file(path, SystemFileSystem());
                return file.Create() && file.Write(bytes) && file.Commit();
            };
            // A table kept without its signature is read by no start.
            if (keep(KeptPath(kKeptSignature), signature))
                keep(tablePath, table);
        }
        UsePublisherTable(std::move(accepted));
    }
    const std::lock_guard lock(g_tableLock);
    g_note = update.note;
    return update;
}

std::string PublisherTableKey() {
    const std::lock_guard lock(g_tableLock);
    return g_tableKey;
}

void SetPublisherTableKeyForTests(std::string key) {
    const std::lock_guard lock(g_tableLock);
    g_tableKey = std::move(key);
    g_table.reset();
}

std::string PublisherTableNote() {
    const std::lock_guard lock(g_tableLock);
    return g_note;
}

void UsePublisherTable(PublisherTable table) {
    auto replacement = std::make_shared<const PublisherTable>(std::move(table));
    const std::lock_guard lock(g_tableLock);
    g_table = std::move(replacement);
}

std::string PublisherTableLine() {
    const std::shared_ptr<const PublisherTable> table = PublisherTableInUse();
    return "Publisher table: version " + std::to_string(table->version) + " of " + table->date +
           ", " + std::to_string(table->publishers.size()) + " publishers";
}

std::string PublisherWords(const Publisher& publisher, const PublisherSigner& signer,
                           const PublisherTable& table) {
    const std::string name = signer.name.empty() ? publisher.name + "'s key" : signer.name;
    return "the " + VisibleText(name) + ", as " + VisibleText(publisher.Host()) +
           " publishes it, from Tamsel's publisher table of " + table.date;
}

} // namespace tamsel
