#include "core/verify/VerifySession.h"

#include "core/io/FileSystem.h"

namespace tamsel {

bool VerifySession::Completed() const {
    return outcome == Outcome::Match || outcome == Outcome::Mismatch ||
           outcome == Outcome::Unreadable;
}

VerifySession BeginSession(const std::string& path, std::string_view hashText) {
    const InputCheck check = CheckVerifyInputs(path, hashText);
    VerifySession session;
    session.hashText = std::string(hashText);
    if (check.problem != InputProblem::None) {
        session.path = path;
        session.outcome = Outcome::Refused;
        session.problem = check.problem;
        return session;
    }
    session.path = check.path;
    session.originalHash = check.originalHash;
    session.method = check.method;
    return session;
}

VerifySession BeginComparison(const std::string& path, const std::string& other) {
    VerifySession session;
    session.path = path;
    session.hashText = other;
    session.otherFile = other;
    session.method = Algorithm::SHA256;
    InputCheck check = CheckFilePath(path);
    if (check.problem == InputProblem::None) {
        session.path = check.path;
        // The second file is named as it is: no blanks are trimmed from it.
        check = CheckFilePath(other, false);
        if (check.problem != InputProblem::None)
            check.problem = check.problem == InputProblem::NotAFile
                                ? InputProblem::SecondNotAFile
                                : InputProblem::SecondFileMissing;
        else
            session.otherFile = check.path;
    }
    if (check.problem != InputProblem::None) {
        session.outcome = Outcome::Refused;
        session.problem = check.problem;
    }
    return session;
}

namespace {

// One file of a run hashed with the session's method: Ok, or what ends the
// run (Cancelled, Unreadable), and whether the file changed meanwhile.
Outcome HashOne(const VerifySession& session, const std::string& path, std::string& digest,
                bool& changed, DigestProgress& progress, std::stop_token stop) {
    const WriteStamp before = StampOf(path, SystemFileSystem());
    switch (HashFile(session.method, path, digest, progress, stop)) {
    case DigestStatus::Ok:
        changed = StampOf(path, SystemFileSystem()) != before;
        return changed ? Outcome::Unreadable : Outcome::Pending;
    case DigestStatus::Cancelled:
        return Outcome::Cancelled;
    case DigestStatus::OpenFailed:
    case DigestStatus::ReadFailed:
    case DigestStatus::ProviderFailed:
        break;
    }
    return Outcome::Unreadable;
}

// Two files of different sizes differ: neither is read. Otherwise the
// download, then the second file, each a step of the bar.
void HashComparison(VerifySession& session, DigestProgress& progress, std::stop_token stop) {
    session.fileSize = SystemFileSystem().Stat(session.path).size;
    session.otherSize = SystemFileSystem().Stat(session.otherFile).size;
    // (A size of 0 may be no size at all: the system's own files, as
    // /proc's, are read to be told.)
    if (session.fileSize != session.otherSize && session.fileSize != 0 && session.otherSize != 0) {
        session.sizesDiffer = true;
        session.outcome = Outcome::Mismatch;
        return;
    }
    bool changed = false;
    std::string first;
    session.outcome = HashOne(session, session.path, first, changed, progress, stop);
    session.fileChanged = changed;
    if (session.outcome != Outcome::Pending)
        return;
    std::string second;
    session.outcome = HashOne(session, session.otherFile, second, changed, progress, stop);
    if (session.outcome == Outcome::Unreadable) {
        session.otherUnreadable = true;
        return;
    }
    if (session.outcome != Outcome::Pending)
        return;
    session.generatedHash = std::move(first);
    session.originalHash = std::move(second);
    session.outcome =
        session.generatedHash == session.originalHash ? Outcome::Match : Outcome::Mismatch;
}

std::string NotRead(std::uint64_t size) {
    return "not read: " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

} // namespace

void HashSession(VerifySession& session, DigestProgress& progress, std::stop_token stop) {
    if (session.outcome != Outcome::Pending)
        return;
    if (session.IsComparison()) {
        HashComparison(session, progress, stop);
        return;
    }
    std::string generated;
    const WriteStamp before = StampOf(session.path, SystemFileSystem());
    const DigestStatus status = HashFile(session.method, session.path, generated, progress, stop);
    if (status == DigestStatus::Ok && StampOf(session.path, SystemFileSystem()) != before) {
        session.outcome = Outcome::Unreadable;
        session.fileChanged = true;
        return;
    }
    switch (status) {
    case DigestStatus::Ok:
        session.generatedHash = std::move(generated);
        session.outcome = EqualIgnoringAsciiCase(session.generatedHash, session.originalHash)
                              ? Outcome::Match
                              : Outcome::Mismatch;
        break;
    case DigestStatus::Cancelled:
        session.outcome = Outcome::Cancelled;
        break;
    case DigestStatus::OpenFailed:
    case DigestStatus::ReadFailed:
    case DigestStatus::ProviderFailed:
        session.outcome = Outcome::Unreadable;
        break;
    }
}

ResultTexts ResultTextsFor(const VerifySession& session) {
    ResultTexts texts;
    if (session.outcome == Outcome::Refused || session.outcome == Outcome::Cancelled)
        return texts;
    texts.fileLabel = FileLabel(ToValidUtf8(session.path));
    texts.methodLabel = InfoFor(session.method).methodLabel;
    texts.originalHash = session.originalHash;
    texts.generatedHash = session.generatedHash;
    if (session.IsComparison()) {
        texts.fileLabel += ", compared with" + FileLabel(ToValidUtf8(session.otherFile));
        if (session.sizesDiffer) {
            texts.generatedHash = NotRead(session.fileSize);
            texts.originalHash = NotRead(session.otherSize);
        }
        if (session.outcome == Outcome::Match) {
            texts.verdict = kVerdictFilesIdentical;
            texts.role = StatusRole::Good;
        } else if (session.outcome == Outcome::Mismatch) {
            texts.verdict = kVerdictFilesDifferent;
            texts.role = StatusRole::Bad;
        } else if (session.outcome == Outcome::Unreadable) {
            texts.verdict = session.otherUnreadable ? kVerdictSecondUnreadable
                            : session.fileChanged   ? kVerdictChanged
                                                    : kVerdictUnreadable;
            texts.role = StatusRole::Bad;
        }
        return texts;
    }
    switch (session.outcome) {
    case Outcome::Match:
        texts.verdict = kVerdictIdentical;
        texts.role = StatusRole::Good;
        break;
    case Outcome::Mismatch:
        texts.verdict = kVerdictDifferent;
        texts.role = StatusRole::Bad;
        break;
    case Outcome::Unreadable:
        texts.verdict = session.fileChanged ? kVerdictChanged : kVerdictUnreadable;
        texts.role = StatusRole::Bad;
        break;
    default:
        break;
    }
    return texts;
}

ReportValues ReportValuesFor(const VerifySession& session) {
    const ResultTexts texts = ResultTextsFor(session);
    ReportValues values;
    values.filePath = ReportValue(ToValidUtf8(session.path));
    values.hashMethod = texts.methodLabel;
    // The hash text as the user gave it, blanks and line breaks included.
    values.originalHash =
        session.IsComparison() ? texts.originalHash : ReportValue(ToValidUtf8(session.hashText));
    values.generatedHash = texts.generatedHash;
    values.succeeded = session.outcome == Outcome::Match;
    values.fileRead = session.outcome != Outcome::Unreadable;
    values.verdictText = texts.verdict;
    values.checksumList = ReportValue(ToValidUtf8(session.checksumList));
    values.listSignature = ReportValue(ToValidUtf8(session.listSignature));
    values.comparedWith = ReportValue(ToValidUtf8(session.otherFile));
    return values;
}

} // namespace tamsel
