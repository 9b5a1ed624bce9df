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

void HashSession(VerifySession& session, DigestProgress& progress, std::stop_token stop) {
    if (session.outcome != Outcome::Pending)
        return;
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
    values.originalHash = ReportValue(ToValidUtf8(session.hashText));
    values.generatedHash = texts.generatedHash;
    values.succeeded = session.outcome == Outcome::Match;
    values.fileRead = session.outcome != Outcome::Unreadable;
    values.verdictText = texts.verdict;
    values.checksumList = ReportValue(ToValidUtf8(session.checksumList));
    values.listSignature = ReportValue(ToValidUtf8(session.listSignature));
    return values;
}

} // namespace tamsel
