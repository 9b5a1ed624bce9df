#include "core/signature/TrustedKeys.h"

#include <filesystem>
#include <system_error>

#include "core/io/NativePath.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

std::string TrustedKeysFolder() {
    const std::string data = ProgramDataFolder();
    if (data.empty())
        return {};
    const std::filesystem::path folder = NativePath(data) / "trusted-keys";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::string() : Utf8Path(folder);
}

std::vector<std::string> LoadTrustedKeys(const std::string& folder, FileSystem& files) {
    std::vector<std::string> keys;
    if (folder.empty())
        return keys;
    for (const std::string& name : FolderNames(folder)) {
        if (!name.ends_with(".pub"))
            continue;
        std::string problem;
        if (auto text = ReadSmallFile(Utf8Path(NativePath(folder) / NativePath(name)), files);
            text && ReadPublicKey(*text, problem))
            keys.push_back(std::move(*text));
    }
    return keys;
}

TrustResult TrustKey(const std::string& folder, std::string_view keyText, FileSystem& files) {
    std::string problem;
    const auto key = ReadPublicKey(keyText, problem);
    if (!key)
        return TrustResult::NotAKey;
    if (folder.empty())
        return TrustResult::Failed;
    // Named by the key id alone: the file name carries nothing of the
    // dropped file's own name.
    const std::string path = Utf8Path(NativePath(folder) / (KeyIdText(key->keyId) + ".pub"));
    bool exists = false;
    if (WriteNewFile(path, keyText, exists, files))
        return TrustResult::Added;
    if (!exists)
        return TrustResult::Failed;
    const auto kept = ReadSmallFile(path, files);
    const auto keptKey = kept ? ReadPublicKey(*kept, problem) : std::nullopt;
    return keptKey && keptKey->key == key->key ? TrustResult::AlreadyTrusted : TrustResult::Failed;
}

} // namespace tamsel
