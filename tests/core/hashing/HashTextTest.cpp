/*
 * Pins down how a pasted text is judged to be a hash, and that each row of the algorithm table
 * agrees with the digest computed for it. A text is judged by its length and its digits, so the
 * cases sit on the edges: one character too many, one wrong digit, a multi-byte character. The
 * table tests walk Algorithms() itself, so a new row is tested without being named in the loops,
 * though it needs a known digest in the map of empty inputs. The tests share only constants and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/hashing/ProviderDigest.h"

#include "core/hashing/HashText.h"

namespace tamsel {
namespace {

// Upper case here and lower case in the two below, so that the hint cases cover both spellings of
// the hex digits.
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

// The hint is a C string and is compared by its characters, not by its address.
struct HintCase {
    std::string text;
    const char* hint;
};

// The bad texts fail for one reason at a time. Putting a "g" or a space in place of one SHA1 digit
// keeps the length at 40, so only the digit check can refuse them; 31, 33, 39 and 65 digits are
// good hex, so only the length can.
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

// Two lookups are kept apart: lengths 56 and 96 give nothing for the dialog, yet
// AlgorithmForHexLength knows them as SHA224 and SHA384.
TEST(Algorithm, TheDialogOffersFourOfTheTable) {
    EXPECT_EQ(DialogAlgorithmForLength(32), Algorithm::MD5);
    EXPECT_EQ(DialogAlgorithmForLength(40), Algorithm::SHA1);
    EXPECT_EQ(DialogAlgorithmForLength(64), Algorithm::SHA256);
    EXPECT_EQ(DialogAlgorithmForLength(128), Algorithm::SHA512);
    EXPECT_FALSE(DialogAlgorithmForLength(0).has_value());
    EXPECT_FALSE(DialogAlgorithmForLength(56).has_value());
    EXPECT_FALSE(DialogAlgorithmForLength(96).has_value());
    EXPECT_STREQ(InfoFor(Algorithm::MD5).methodLabel, " MD5");
    EXPECT_STREQ(InfoFor(Algorithm::SHA1).methodLabel, " SHA1");
    EXPECT_STREQ(InfoFor(Algorithm::SHA256).methodLabel, " SHA256");
    EXPECT_STREQ(InfoFor(Algorithm::SHA512).methodLabel, " SHA512");
    EXPECT_STREQ(HintFor(std::string(128, 'a')), "SHA512 hash detected !");
    // Without a name, a length is taken for the SHA-2 hash of that length.
    EXPECT_EQ(AlgorithmForHexLength(56), Algorithm::SHA224);
    EXPECT_EQ(AlgorithmForHexLength(96), Algorithm::SHA384);
    // Three rows have 128 digits (SHA512, BLAKE2b512 and SHA3_512), so the length alone must
    // settle on one of them.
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
        {Algorithm::SHA224, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {Algorithm::SHA384, "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da"
                            "274edebfe76f65fbd51ad2f14898b95b"},
        {Algorithm::BLAKE2b512, "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
                                "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce"},
        {Algorithm::SHA3_224, "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
        {Algorithm::SHA3_256, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
        {Algorithm::SHA3_384, "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2a"
                              "c3713831264adb47fb6bd1e058d5f004"},
        {Algorithm::SHA3_512, "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
                              "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
        // As b3sum, xxhsum -H1, -H3 and -H2, and cksum -a crc32b print them.
        {Algorithm::BLAKE3, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
        {Algorithm::XXHASH64, "ef46db3751d8e999"},
        {Algorithm::XXHASH3, "2d06800538d394c2"},
        {Algorithm::XXHASH128, "99aa06d3014798d86001c324468d497f"},
        {Algorithm::CRC32, "00000000"},
    };
    // Stops a row added to the table without its digest here, before the lookup by at() below
    // would throw.
    ASSERT_EQ(Algorithms().size(), empty.size());
    for (const AlgorithmInfo& info : Algorithms()) {
        SCOPED_TRACE(info.name);
        // Compares addresses: InfoFor must return the table's own row, and a second row for the
        // same algorithm would fail here.
        EXPECT_EQ(&InfoFor(info.algorithm), &info);
        EXPECT_EQ(info.hexLength, 2 * info.digestBytes);
        EXPECT_EQ(info.tags[0], info.name);
        // Only the lengths are compared, because the row found may be another one: 64 digits lead
        // to a single algorithm, while SHA256, SHA3_256 and BLAKE3 all have that many.
        EXPECT_EQ(InfoFor(*AlgorithmForHexLength(info.hexLength)).hexLength, info.hexLength);
        // A row has a hint message exactly when the dialog offers it.
        EXPECT_EQ(info.inDialog, info.hintMessage != nullptr);
        ProviderDigest digest(info.algorithm);
#if defined(_WIN32)
        // CNG has SHA-384, but no SHA-224, BLAKE2b nor (before the newest
        // systems) SHA-3: those are said to be unavailable there.
        if (!digest.Ready() && info.algorithm != Algorithm::SHA384 && !info.inDialog)
            continue;
#endif
        ASSERT_TRUE(digest.Ready());
        // No Update came before, so this is the digest of the empty input.
        EXPECT_EQ(digest.FinalHex(), empty.at(info.algorithm));
    }
}

// A digest fed in pieces of any length (a file's chunks, its last short
// one) is the digest of the whole: BLAKE3 stages its input in runs.
TEST(Algorithm, EveryDigestIsTheSameHoweverItsBytesCome) {
    std::string bytes(300000, '\0');
    // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (const AlgorithmInfo& info : Algorithms()) {
        SCOPED_TRACE(info.name);
        ProviderDigest whole(info.algorithm);
        ASSERT_TRUE(whole.Ready());
        whole.Update(data, bytes.size());
        const std::string expected = whole.FinalHex();
        // 1023 is one byte short of BLAKE3's 1024-byte chunk, so the pieces drift across its
        // boundaries; 50000 divides the 300000 bytes into six equal pieces; 65537 leaves a last
        // piece of 37852 bytes.
        for (std::size_t piece : {std::size_t{1023}, std::size_t{50000}, std::size_t{65537}}) {
            ProviderDigest pieces(info.algorithm);
            for (std::size_t at = 0; at < bytes.size(); at += piece)
                pieces.Update(data + at, std::min(piece, bytes.size() - at));
            EXPECT_EQ(pieces.FinalHex(), expected) << piece;
        }
    }
}

// "[" and "{" differ by 0x20, just as "A" and "a" do, and so do the last bytes of the two accented
// letters. Folding by that bit without checking for a letter would make them equal.
TEST(EqualIgnoringAsciiCase, FoldsOnlyTheLettersAToZ) {
    EXPECT_TRUE(EqualIgnoringAsciiCase("AbC09", "aBc09"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("abc", "abcd"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xC3\x89", "\xC3\xA9")); // É and é stay apart
    EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));
}

// Each accented letter takes two bytes, so the second text has 5 bytes but 3 characters.
TEST(CharacterCount, CountsCharactersNotBytes) {
    EXPECT_EQ(CharacterCount("abc"), 3u);
    EXPECT_EQ(CharacterCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(CharacterCount(""), 0u);
}

TEST(HashBoxAutoFill, OnlyAHashAndOnlyIntoABoxWithNothingOfTheUsers) {
    const std::string md5 = "b1946ac92492d2347c6235b4d2611184";
    const std::string sha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    // Made up, not a real digest: only the 128 hex digits matter to the fill.
    const std::string sha512 = std::string(64, '1') + std::string(64, 'f');
    const std::string placeholder =
        "<Enter MD5 or SHA1 or SHA256 hash for the above download file>";
    // An empty fill means the box is left as it is; otherwise it holds the trimmed hash. The box
    // counts as free when it is blank, shows the placeholder or still equals lastAutoFill. So the
    // same SHA256 in the box gives way to the MD5 when it was the last fill, and stays when
    // lastAutoFill is empty.
    struct Case {
        std::string clipboard, box, lastAutoFill;
        std::optional<std::string> fill;
    };
    const Case cases[] = {
        {md5 + "\n", placeholder, "", md5},
        {" " + sha256, "", "", sha256},
        {md5, " \n", "", md5},
        {md5, sha256, sha256, md5}, // replaces an earlier auto-fill
        {"\t" + sha512 + " ", placeholder, "", sha512},
        {md5, "typed by hand", "", std::nullopt},
        {md5, sha256, "", std::nullopt},                       // pasted by the user
        {std::string(40, 'a'), placeholder, "", std::nullopt}, // SHA1-sized
        {"20240101", placeholder, "", std::nullopt},           // CRC32-sized: a date as well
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
