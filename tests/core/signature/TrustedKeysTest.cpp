// The keys the user trusts in the window, kept one file per key: written
// only as new files, never through a link; the same key again is no error,
// another key under the same id is refused; only keys are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/signature/TrustedKeys.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// Two keys with the id 0807060504030201 (as minisign prints it).
const std::string kKey = "untrusted comment: release key\n"
                         "RWQBAgMEBQYHCAABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4f\n";
const std::string kSameIdOtherKey = "untrusted comment: impostor\n"
                                    "RWQBAgMEBQYHCAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g\n";

TEST(TrustedKeys, KeptAsNewFilesNamedByTheirIdAndReadBack) {
    const auto folder = test::TempDir() / "trusted";
    std::filesystem::create_directories(folder);
    const std::string kept = (folder / "807060504030201.pub").string();

    EXPECT_EQ(TrustKey(folder.string(), "not a key"), TrustResult::NotAKey);
    EXPECT_EQ(TrustKey(folder.string(), kKey), TrustResult::Added);
    EXPECT_EQ(test::ReadFile(kept), kKey);
    EXPECT_EQ(TrustKey(folder.string(), kKey), TrustResult::AlreadyTrusted);
    // Another key may not take the place of the one the user said yes to.
    EXPECT_EQ(TrustKey(folder.string(), kSameIdOtherKey), TrustResult::Failed);
    EXPECT_EQ(test::ReadFile(kept), kKey);

    // Whatever else lies in the folder counts for nothing.
    test::WriteFileAt(folder / "junk.pub", "untrusted comment: x\nnot base64\n");
    test::WriteFileAt(folder / "notes.txt", kSameIdOtherKey);
    EXPECT_EQ(LoadTrustedKeys(folder.string()), std::vector<std::string>{kKey});
    EXPECT_TRUE(LoadTrustedKeys((folder / "missing").string()).empty());
}

TEST(TrustedKeys, ALinkUnderTheKeysNameIsNeitherFollowedNorReplaced) {
    const auto folder = test::TempDir() / "linked";
    std::filesystem::create_directories(folder);
    const auto target = test::TempDir() / "elsewhere.txt";
    test::WriteFileAt(target, "the user's file\n");
    std::filesystem::create_symlink(target, folder / "807060504030201.pub");
    EXPECT_EQ(TrustKey(folder.string(), kKey), TrustResult::Failed);
    EXPECT_EQ(test::ReadFile(target), "the user's file\n");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "807060504030201.pub"));
}

} // namespace
} // namespace tamsel
