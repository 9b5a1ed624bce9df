/*
 * Runs one verification on the calling thread and turns it into an exit status: 0 for a match, 2
 * for refused inputs, an unreadable file or a failed report, 1 otherwise. The session is begun,
 * hashed and then turned into texts, in that order. Results go to output.out, while progress and
 * errors go to output.err.
 */
#include "core/verify/HeadlessVerify.h"

#include <algorithm>

#include "core/verify/VerifySession.h"

namespace tamsel {
namespace {

void DrawProgress(std::FILE* err, int position) {
    // Position 50 is the full bar: 25 gives 50% and 20 of the 40 cells, and anything above 50
    // stays at 100%.
    const int percent = std::min(position, 50) * 2;
    char bar[41];
    for (int i = 0; i < 40; ++i)
        bar[i] = i < percent * 40 / 100 ? '#' : '.';
    bar[40] = '\0';
    std::fprintf(err, "\r[%s] %3d%%", bar, percent);
    std::fflush(err);
}

} // namespace

int RunHeadlessVerify(const std::string& path, const std::string& hashText,
                      const ReportWriter& writeReport, const HeadlessOutput& output,
                      Sha256Backend sha256Backend) {
    VerifySession session = BeginSession(path, hashText, sha256Backend);
    if (session.outcome == Outcome::Refused) {
        std::fprintf(output.err, "%s\n", MessageFor(session.problem));
        return 2;
    }

    DigestProgress progress;
    if (output.showProgress)
        progress = DigestProgress([&](int position) { DrawProgress(output.err, position); });
    HashSession(session, progress);
    // The bar line is 47 columns wide, so 50 blanks wipe it before the results appear.
    if (output.showProgress)
        std::fprintf(output.err, "\r%50s\r", "");

    const ResultTexts texts = ResultTextsFor(session);
    std::fprintf(output.out, "File name: %s\n", texts.fileLabel.c_str());
    std::fprintf(output.out, "Hash Method: %s\n", texts.methodLabel.c_str());
    std::fprintf(output.out, "Original Hash: %s\n", texts.originalHash.c_str());
    std::fprintf(output.out, "Generated Hash: %s\n", texts.generatedHash.c_str());
    std::fprintf(output.out, "Result: %s\n", texts.verdict.c_str());
    // Written before the unreadable check below, so an unreadable file gets its report too. A
    // report error returns 2 even after a match.
    if (writeReport) {
        const std::string error = writeReport(session);
        if (!error.empty()) {
            std::fprintf(output.err, "%s\n", error.c_str());
            return 2;
        }
    }
    if (session.outcome == Outcome::Unreadable)
        return 2;
    return session.outcome == Outcome::Match ? 0 : 1;
}

} // namespace tamsel
