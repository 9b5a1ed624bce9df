// A window for the window's rules that records what it is told to show and
// answers questions and save dialogs from queues the test fills. Work for a
// worker runs at once, its continuation right after it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog/DialogModel.h"
#include "core/dialog/DialogView.h"

namespace tamsel::test {

class RecordingView : public DialogView {
public:
    std::string path;
    std::string hash;
    std::vector<std::string> replacedHashes; // the user's edits the model made
    Hint hint;
    ResultTexts result;
    int progress = -1;
    bool inputs = true;
    bool exports = true;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::deque<bool> answers; // No once they run out
    std::vector<std::string> information;
    std::vector<std::vector<std::string>> choices;     // the items each choice offered
    std::deque<std::optional<std::size_t>> picks;      // none chosen once they run out
    std::vector<std::string> saveDialogs;              // the initial name each was opened with
    std::deque<std::optional<SaveChoice>> saveChoices; // cancelled once they run out
    std::vector<ExportTarget> openedReports;
    std::string clipboard;
    std::vector<std::string> listWindows;

    std::string PathBoxText() const override { return path; }
    void SetPathBoxText(const std::string& text) override { path = text; }
    std::string HashBoxText() const override { return hash; }
    void SetHashBoxText(const std::string& text) override { hash = text; }
    void ReplaceHashText(const std::string& text) override {
        hash = text;
        replacedHashes.push_back(text);
    }
    std::string SystemPathOf(const std::string& text) const override { return text; }
    void ShowHint(const Hint& shown) override { hint = shown; }
    void ShowResult(const ResultTexts& texts) override { result = texts; }
    void SetProgress(int position) override { progress = position; }
    void EnableControls(bool inputsOn, bool exportsOn) override {
        inputs = inputsOn;
        exports = exportsOn;
    }
    void ShowError(const UiText& text) override { errors.push_back(text.English()); }
    bool AskYesNo(const UiText& text) override {
        questions.push_back(text.English());
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowInformation(const UiText& text) override { information.push_back(text.English()); }
    std::optional<std::size_t> ChooseOne(const UiText&,
                                         const std::vector<std::string>& items) override {
        choices.push_back(items);
        if (picks.empty())
            return std::nullopt;
        const auto pick = picks.front();
        picks.pop_front();
        return pick;
    }
    std::optional<SaveChoice> ChooseSaveFile(const std::string& initialName,
                                             const std::vector<UiText>&) override {
        saveDialogs.push_back(initialName);
        if (saveChoices.empty())
            return std::nullopt;
        auto choice = saveChoices.front();
        saveChoices.pop_front();
        return choice;
    }
    void OpenReport(const ExportTarget& report) override { openedReports.push_back(report); }
    std::string ClipboardText() override { return clipboard; }
    void OpenListWindow(const std::string& list) override { listWindows.push_back(list); }
    bool RunInBackground(BackgroundWork work, std::stop_source* stop) override {
        std::stop_source source;
        if (stop != nullptr)
            *stop = source;
        if (Continuation next = work(source.get_token()); next && !source.stop_requested())
            next();
        return true;
    }
};

} // namespace tamsel::test
