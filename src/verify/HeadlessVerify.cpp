/*
 * Verifies one file from start to end on the calling thread and turns the outcome into an exit
 * code. The inputs are checked first, then the file is hashed, the digest judged and the result
 * lines printed. An optional callback receives the same outcome as report values. Refusals, report
 * errors and the progress bar go to output.err, so output.out carries only the result lines.
 */
#include "verify/HeadlessVerify.h"

#include "verify/VerifyRules.h"

namespace tamsel {
namespace {

void DrawProgress(std::FILE* err, int position) {
    // Position 50 already counts as complete: 25 gives 50 % and 20 of the 40 marks, while 50 and
    // above give 100 % and a full bar.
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
                      const ReportWriter& writeReport, const HeadlessOutput& output) {
    const InputCheck check = CheckVerifyInputs(path, hashText);
    if (check.problem != InputProblem::None) {
        std::fprintf(output.err, "%s\n", MessageFor(check.problem));
        return 2;
    }

    DigestProgress progress;
    if (output.showProgress)
        progress = DigestProgress([&](int position) { DrawProgress(output.err, position); });
    std::string generated;
    const DigestStatus status = HashFile(check.method, path, generated, progress);
    // The bar line is 47 columns wide, so 50 blanks wipe it and the next message starts on an
    // empty line.
    if (output.showProgress)
        std::fprintf(output.err, "\r%50s\r", "");

    const Verdict verdict = JudgeRun(status, generated, check.originalHash);
    std::fprintf(output.out, "File name: %s\n", FileLabel(path).c_str());
    std::fprintf(output.out, "Hash Method: %s\n", MethodInfo(check.method).methodLabel);
    std::fprintf(output.out, "Original Hash: %s\n", check.originalHash.c_str());
    std::fprintf(output.out, "Generated Hash: %s\n", generated.c_str());
    std::fprintf(output.out, "Result: %s\n", verdict.text);
    // Also called when the file could not be read; fileRead and the verdict text then say so in
    // the report.
    if (writeReport) {
        ReportValues values;
        values.filePath = path;
        values.hashMethod = MethodInfo(check.method).methodLabel;
        // The report gets the hash text as it was passed in, while the printed line shows it
        // trimmed.
        values.originalHash = hashText;
        values.generatedHash = generated;
        values.succeeded = verdict.succeeded;
        values.fileRead = verdict.fileRead;
        values.verdictText = verdict.text;
        const std::string error = writeReport(values);
        // A non-empty string is an error message. It makes the exit code 2 even when the hashes
        // match.
        if (!error.empty()) {
            std::fprintf(output.err, "%s\n", error.c_str());
            return 2;
        }
    }
    // Tested before succeeded, which is false for an unreadable file too and would give 1, the
    // code for differing hashes.
    if (!verdict.fileRead)
        return 2;
    return verdict.succeeded ? 0 : 1;
}

} // namespace tamsel
