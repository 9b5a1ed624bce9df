// The window's rules for a signed list beside the download, with keys and
// signatures the real minisign makes: only the publisher's own key, once
// the user agreed to it, turns the list's hash green.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/dialog/DialogModel.h"
#include "core/signature/Ed25519Signature.h"
#include "support/RecordingView.h"
#include "support/SigningBench.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

constexpr const char* kHelloSha256 =
    "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

TEST(DialogSignatures, OnlyThePublishersKeyOnceAgreedMakesTheListsHashGood) {
    if (!test::SigningBench::ToolsInstalled())
        GTEST_SKIP() << "gpg, minisign or signify-openbsd is not installed";
    test::SigningBench bench;
    // The publisher's key m signs the list; x is a stranger's, and the
    // look-alike is x's key dressed in m's id and comment.
    ASSERT_TRUE(bench.Shell("", "printf hello > hello.iso && sha256sum hello.iso > SHA256SUMS && "
                                "minisign -G -W -p m.pub -s m.sec -c 'Release key' && "
                                "minisign -G -W -p x.pub -s x.sec && "
                                "minisign -S -s m.sec -m SHA256SUMS"));
    test::WriteFileAt(
        bench.At("lookalike.pub"),
        test::LookAlikeOf(test::ReadFile(bench.At("x.pub")), test::ReadFile(bench.At("m.pub"))));

    const auto KeyIdOf = [&bench](const std::string& name) {
        std::string problem;
        return KeyIdText(ReadPublicKey(test::ReadFile(bench.At(name)), problem)->keyId);
    };
    test::RecordingView view;
    DialogModel model(view, kPathPlaceholder, kHashPlaceholder);
    model.Start(bench.At("hello.iso"));
    struct Step {
        const char* what;
        std::string dropped; // a key file dropped on the window; "" for the start
        bool answer;
        std::string hash;
        std::string hint;
        StatusRole role;
    } const steps[] = {
        // A list by an unknown key counts as much as an unsigned one.
        {"an unknown key", "", false, kHelloSha256,
         "Hash from SHA256SUMS; its signer's key is unknown (click to see how to add it)",
         StatusRole::Neutral},
        {"the key refused", "m.pub", false, kHelloSha256, "The key was not added",
         StatusRole::Neutral},
        // It names m's key id, but cannot have made m's signature: the
        // list's hash goes.
        {"a look-alike agreed to", "lookalike.pub", true, "",
         "The signature of SHA256SUMS is BAD: no hash was taken (click for details)",
         StatusRole::Bad},
        {"the publisher's key agreed to", "m.pub", true, kHelloSha256,
         "Hash from SHA256SUMS, signed by minisign key " + KeyIdOf("m.pub") +
             " (click for details)",
         StatusRole::Good},
    };
    for (const Step& step : steps) {
        if (!step.dropped.empty()) {
            view.answers = {step.answer};
            model.OnDrop(bench.At(step.dropped), false);
            EXPECT_TRUE(view.answers.empty()) << step.what << ": no question asked";
            EXPECT_NE(view.questions.back().find("Fingerprint:\n"), std::string::npos);
        }
        EXPECT_EQ(view.path, bench.At("hello.iso")) << step.what;
        EXPECT_EQ(view.hash, step.hash) << step.what;
        EXPECT_EQ(view.hint.text.English(), step.hint) << step.what;
        EXPECT_EQ(view.hint.role, step.role) << step.what;
    }
    // The look-alike's question named its own fingerprint, not m's.
    ASSERT_EQ(view.questions.size(), 3u);
    const auto fingerprint = [](const std::string& question) {
        const std::size_t at = question.find("Fingerprint:\n") + 13;
        return question.substr(at, question.find("\nKey ID:") - at);
    };
    EXPECT_NE(fingerprint(view.questions[1]), fingerprint(view.questions[2]));
    EXPECT_EQ(fingerprint(view.questions[0]), fingerprint(view.questions[2]));
}

// An allowed signers file dropped on the window: what the user says yes to
// is every key that will count, shown by fingerprint; a file that names no
// one, too many, or limits no kept file can hold is refused before any
// question.
// A CRC-32 anyone can match: a good signature over an SFV list vouches for
// no file by it, and its line is not taken; unsigned, it is a hash as any.
TEST(DialogSignatures, ASignedCrc32IsNoHashTheSignatureVouchesFor) {
    if (!test::SigningBench::ToolsInstalled())
        GTEST_SKIP() << "gpg, minisign or signify-openbsd is not installed";
    test::SigningBench bench;
    ASSERT_TRUE(bench.Shell("", "printf hello > hello.iso && printf 'hello.iso 3610A686\\n' > "
                                "CHECKSUMS.sfv && minisign -G -W -p m.pub -s m.sec"));
    test::RecordingView view;
    DialogModel model(view, kPathPlaceholder, kHashPlaceholder);
    model.Start(bench.At("hello.iso"));
    EXPECT_EQ(view.hash, "3610A686");
    EXPECT_EQ(view.hint.text.English(), "Hash from CHECKSUMS.sfv, which is not signed");

    ASSERT_TRUE(bench.Shell("", "minisign -S -s m.sec -m CHECKSUMS.sfv"));
    view.answers = {true};
    model.OnDrop(bench.At("m.pub"), false);
    model.Start(bench.At("hello.iso"));
    EXPECT_NE(view.hash, "3610A686");
    EXPECT_NE(view.hint.text.English().find("CRC32"), std::string::npos)
        << view.hint.text.English() << " " << view.questions.back();
    EXPECT_NE(view.hint.role, StatusRole::Good);
}

TEST(DialogSignatures, AnAllowedSignersFileIsKeptOnlyAsItWasShown) {
    if (std::system("command -v ssh-keygen >/dev/null") != 0)
        GTEST_SKIP() << "ssh-keygen is not installed";
    test::SigningBench bench;
    ASSERT_TRUE(bench.Shell("", "ssh-keygen -q -N '' -t ed25519 -f real && "
                                "ssh-keygen -q -N '' -t ed25519 -f evil && "
                                "ssh-keygen -lf evil.pub | cut -d' ' -f2 > evil.fp"));
    const auto key = [&](const std::string& name) {
        const std::string pub = test::ReadFile(bench.At(name + ".pub"));
        return pub.substr(0, pub.find(' ', pub.find(' ') + 1));
    };
    const std::string evil = test::ReadFile(bench.At("evil.fp")).substr(0, 50);
    std::string many;
    for (char c = 'a'; c <= 'q'; ++c)
        (many += c) += ',';
    const struct {
        const char* what;
        std::string allowed;
        std::string error; // "" when asked
    } cases[] = {
        {"a hidden key after four shown",
         "ann " + key("real") + "\nann " + key("real") + "\nann " + key("real") + "\nann " +
             key("real") + "\n* " + key("evil") + "\n",
         ""},
        {"no one but negated", "!nobody " + key("real") + "\n", "names no signer"},
        {"no one at all", "\"\" " + key("real") + "\n", "names no signer"},
        {"too many signers", many + "ann " + key("real") + "\n", "more than 16 signers"},
        {"a time past the year 9999", "ann valid-before=\"99991231235960Z\" " + key("real") + "\n",
         "cannot keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileAt(bench.At("allowed_signers"), c.allowed);
        test::RecordingView view;
        view.picks.push_back(0); // the first signer the file names
        DialogModel model(view, kPathPlaceholder, kHashPlaceholder);
        model.Start(std::nullopt);
        model.OnDrop(bench.At("allowed_signers"), false);
        if (c.error.empty()) {
            ASSERT_EQ(view.questions.size(), 1u);
            EXPECT_NE(view.questions[0].find(evil), std::string::npos) << view.questions[0];
            EXPECT_TRUE(view.errors.empty());
        } else {
            EXPECT_TRUE(view.questions.empty());
            ASSERT_EQ(view.errors.size(), 1u);
            EXPECT_NE(view.errors[0].find(c.error), std::string::npos) << view.errors[0];
        }
    }
}

} // namespace
} // namespace tamsel
