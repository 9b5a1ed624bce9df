// The window's rules for a signed list beside the download, with keys and
// signatures the real minisign makes: only the publisher's own key, once
// the user agreed to it, turns the list's hash green.
#include <gtest/gtest.h>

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

} // namespace
} // namespace tamsel
