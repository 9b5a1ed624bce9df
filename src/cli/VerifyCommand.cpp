#include "cli/VerifyCommand.h"

#include <atomic>
#include <filesystem>
#include <optional>

#include "cli/ProgressLine.h"
#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"

#include "core/verify/VerifySession.h"

namespace tamsel {
int RunVerifyCommand(const std::string& path, const std::string& hashText,
                     const ReportWriter& writeReport, const VerifyOutput& output) {
    VerifySession session = BeginSession(path, hashText);
    if (session.outcome == Outcome::Refused) {
        std::fprintf(output.err, "%s\n", MessageFor(session.problem));
        return 2;
    }

    std::optional<ProgressLine> line;
    std::atomic<std::uint64_t> bytesRead{0};
    DigestProgress progress;
    if (output.showProgress) {
        line.emplace(output.err);
        const std::uint64_t size = SystemFileSystem().Stat(session.path).size;
        const std::string name = Utf8Path(NativePath(session.path).filename());
        progress = DigestProgress([&, size, name](int) {
            line->Update(name, bytesRead.load(std::memory_order_relaxed), size);
        });
        progress.CountBytesInto(&bytesRead);
    }
    HashSession(session, progress);
    line.reset(); // cleared before the result is printed

    const ResultTexts texts = ResultTextsFor(session);
    std::fprintf(output.out, "File name: %s\n", texts.fileLabel.c_str());
    std::fprintf(output.out, "Hash Method: %s\n", texts.methodLabel.c_str());
    std::fprintf(output.out, "Original Hash: %s\n", texts.originalHash.c_str());
    std::fprintf(output.out, "Generated Hash: %s\n", texts.generatedHash.c_str());
    std::fprintf(output.out, "Result: %s\n", texts.verdict.c_str());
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
