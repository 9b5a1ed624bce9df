#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/hashing/ProviderDigest.h"

#include "core/hashing/HashText.h"

namespace tamsel {
namespace {

const std::string kMd5Upper = "D41D8CD98F00B204E9800998ECF8427E";
const std::string kSha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const std::string kSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(TrimWhiteSpace, RemovesTheSixBlanksAtBothEndsOnly) {
    EXPECT_EQ(TrimWhiteSpace(" \t\n\v\f\rab c\r\n \t"), "ab c");
    EXPECT_EQ(TrimWhiteSpace(" \t \r\n"), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
    // A non-breaking space (UTF-8 C2 A0) is not one of the six.
    EXPECT_EQ(TrimWhiteSpace("\xC2\xA0x"), "\xC2\xA0x");
}

struct HintCase {
    std::string text;
    const char* hint;
};

TEST(ClassifyHash, HintForEveryKindOfText) {
    const HintCase cases[] = {
        {kMd5Upper, "MD5 hash detected !"},
        {kSha1, "SHA1 hash detected !"},
        {kSha256, "SHA256 hash detected !"},
        {std::string(32, 'f'), "MD5 hash detected !"},
        {kSha1.substr(0, 39) + "g", "Invalid hash detected !"},
        {kSha1.substr(0, 20) + " " + kSha1.substr(21), "Invalid hash detected !"},
        {std::string(31, 'a'), "Invalid hash detected !"},
        {std::string(33, 'a'), "Invalid hash detected !"},
        {std::string(39, 'a'), "Invalid hash detected !"},
        {std::string(65, 'a'), "Invalid hash detected !"},
        {"x", "Invalid hash detected !"},
        {std::string(30, 'a') + "\xC3\xA9", "Invalid hash detected !"}, // 32 bytes, one not hex
        {std::string(32, 'z'), "Invalid hash detected !"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(HintFor(c.text), c.hint) << c.text;
}

TEST(Algorithm, TheDialogOffersThreeOfTheTable) {
    EXPECT_EQ(DialogAlgorithmForLength(32), Algorithm::MD5);
    EXPECT_EQ(DialogAlgorithmForLength(40), Algorithm::SHA1);
    EXPECT_EQ(DialogAlgorithmForLength(64), Algorithm::SHA256);
    EXPECT_FALSE(DialogAlgorithmForLength(0).has_value());
    EXPECT_FALSE(DialogAlgorithmForLength(128).has_value());
    EXPECT_STREQ(InfoFor(Algorithm::MD5).methodLabel, " MD5");
    EXPECT_STREQ(InfoFor(Algorithm::SHA1).methodLabel, " SHA1");
    EXPECT_STREQ(InfoFor(Algorithm::SHA256).methodLabel, " SHA256");
    EXPECT_EQ(AlgorithmForHexLength(128), Algorithm::SHA512);
}

// Each row is found under its own name, its text is twice its bytes long, and
// the platform's library computes it at that length (the empty input's
// digest, known from the tools).
TEST(Algorithm, EveryRowIsWholeAndComputed) {
    const std::map<Algorithm, std::string> empty = {
        {Algorithm::MD5, "d41d8cd98f00b204e9800998ecf8427e"},
        {Algorithm::SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Algorithm::SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Algorithm::SHA512, "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
                            "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    };
    ASSERT_EQ(Algorithms().size(), empty.size());
    for (const AlgorithmInfo& info : Algorithms()) {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(&InfoFor(info.algorithm), &info);
        EXPECT_EQ(info.hexLength, 2 * info.digestBytes);
        EXPECT_EQ(info.tags[0], info.name);
        EXPECT_EQ(AlgorithmForHexLength(info.hexLength), info.algorithm);
        EXPECT_EQ(info.inDialog, info.hintMessage != nullptr);
        ProviderDigest digest(info.algorithm);
        ASSERT_TRUE(digest.Ready());
        EXPECT_EQ(digest.FinalHex(), empty.at(info.algorithm));
    }
}

TEST(EqualIgnoringAsciiCase, FoldsOnlyTheLettersAToZ) {
    EXPECT_TRUE(EqualIgnoringAsciiCase("AbC09", "aBc09"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("abc", "abcd"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xC3\x89", "\xC3\xA9")); // É and é stay apart
    EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));
}

TEST(CharacterCount, CountsCharactersNotBytes) {
    EXPECT_EQ(CharacterCount("abc"), 3u);
    EXPECT_EQ(CharacterCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(CharacterCount(""), 0u);
}

TEST(HashBoxAutoFill, OnlyAHashAndOnlyIntoABoxWithNothingOfTheUsers) {
    const std::string md5 = "b1946ac92492d2347c6235b4d2611184";
    const std::string sha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    const std::string placeholder =
        "<Enter MD5 or SHA1 or SHA256 hash for the above download file>";
    struct Case {
        std::string clipboard, box, lastAutoFill;
        std::optional<std::string> fill;
    };
    const Case cases[] = {
        {md5 + "\n", placeholder, "", md5},
        {" " + sha256, "", "", sha256},
        {md5, " \n", "", md5},
        {md5, sha256, sha256, md5}, // replaces an earlier auto-fill
        {md5, "typed by hand", "", std::nullopt},
        {md5, sha256, "", std::nullopt},                       // pasted by the user
        {std::string(40, 'a'), placeholder, "", std::nullopt}, // SHA1-sized
        {"correct horse battery staple 32", placeholder, "", std::nullopt},
        {std::string(32, 'g'), placeholder, "", std::nullopt}, // right length, not hex
        {"", placeholder, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashBoxAutoFill(c.clipboard, c.box, placeholder, c.lastAutoFill), c.fill)
            << c.clipboard << " | " << c.box;
}

} // namespace
} // namespace tamsel
