// What the window's rules ask of the Qt window: the boxes' texts, the hint
// line and the result area, the controls a run locks, message boxes, the
// save dialog, the clipboard and a worker.
#include <QLabel>
#include <QProgressBar>

#include "gui/app/MarrowbyDlg.h"
#include "gui/app/Translation.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/ValueText.h"
#include "gui/list/ListDlg.h"
#include "gui/platform/Platform.h"
#include "gui/platform/WorkerCall.h"

namespace tamsel {
// The boxes hand their text to the rules as UTF-8, and the setters below expect UTF-8 back. A path
// typed here must go through SystemPathOf before it can name a file.
std::string CMarrowbyDlg::PathBoxText() const {
    return m_filePath->Text().toStdString();
}

void CMarrowbyDlg::SetPathBoxText(const std::string& text) {
    m_filePath->SetText(QString::fromStdString(text));
}

std::string CMarrowbyDlg::HashBoxText() const {
    return m_hashText->Text().toStdString();
}

void CMarrowbyDlg::SetHashBoxText(const std::string& text) {
    m_hashText->SetText(QString::fromStdString(text));
}

void CMarrowbyDlg::ReplaceHashText(const std::string& text) {
    m_hashText->ReplaceTextAsUser(QString::fromStdString(text));
}

std::string CMarrowbyDlg::SystemPathOf(const std::string& text) const {
    return platform::ToSystemPath(QString::fromStdString(text));
}

void CMarrowbyDlg::ShowHint(const Hint& hint) {
    // The colour first, so that the repaint the new text causes uses it.
    m_hintColor = RoleColour(hint.role);
    // Two kinds of click get a tooltip, while the hand cursor below appears for every kind but
    // None. Both are set before the text is compared, so a hint that repeats the shown words can
    // still change what a click offers.
    m_hashHint->setToolTip(hint.click == HintClick::Details || hint.click == HintClick::Signer
                               ? tr(kDetailsTip)
                               : QString());
    if (hint.click == HintClick::None)
        m_hashHint->unsetCursor();
    else
        m_hashHint->setCursor(Qt::PointingHandCursor);
    const QString text = Rendered(hint.text);
    if (m_hashHint->text().compare(text, Qt::CaseInsensitive) == 0)
        return;
    m_hashHint->setText(text);
    RepaintBehind(m_hashHint, 50);
}

void CMarrowbyDlg::ShowResult(const ResultTexts& texts) {
    m_verdictColor = RoleColour(texts.role);
    SetValueText(m_resultFile, QString::fromStdString(texts.fileLabel));
    SetValueText(m_resultMethod, QString::fromStdString(texts.methodLabel));
    SetValueText(m_resultOriginal, QString::fromStdString(texts.originalHash));
    SetValueText(m_resultGenerated, QString::fromStdString(texts.generatedHash));
    // Of the five values, only the verdict goes through CoreText to be translated; the others are
    // shown as the rules built them. An empty verdict clears the label without a lookup.
    SetValueText(m_resultVerdict,
                 texts.verdict.empty() ? QString() : CoreText(texts.verdict.c_str()));
    // The verdict label has no background: the repaint behind it draws it in
    // its new colour over a fresh background.
    RepaintBehind(m_resultVerdict, 100);
    // Clearing the result area, with an empty verdict, announces nothing.
    if (!texts.verdict.empty())
        AnnounceValue(m_resultVerdict);
}

// repaint() draws at once instead of waiting for the event loop, so the bar moves even if the
// caller keeps this thread busy. Progress from RunWorker goes straight to SetProgressPosition,
// without the forced repaint.
void CMarrowbyDlg::SetProgress(int position) {
    SetProgressPosition(position);
    m_progress->repaint();
}

// With inputs false, exports is ignored: (false, true) still disables all six controls. With
// inputs true, exports decides the two export buttons both ways, so (true, false) turns them off.
void CMarrowbyDlg::EnableControls(bool inputs, bool exports) {
    // Verify goes first and comes back last, so that no second command
    // slips in while the others change.
    if (!inputs) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_verifyButton, m_exportTextButton, m_exportButton,
                                             m_browseButton, m_filePath, m_hashText})
            control->setEnabled(false);
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_browseButton, m_filePath, m_hashText})
        control->setEnabled(true);
    m_exportTextButton->setEnabled(exports);
    m_exportButton->setEnabled(exports);
    m_verifyButton->setEnabled(true);
}

void CMarrowbyDlg::ShowError(const UiText& text) {
    platform::ShowError(this, Rendered(text));
}

bool CMarrowbyDlg::AskYesNo(const UiText& text) {
    return platform::AskYesNo(this, Rendered(text));
}

void CMarrowbyDlg::ShowInformation(const UiText& text) {
    platform::ShowInformation(this, Rendered(text));
}

// The items are shown in the order given, so the index returned is a position in items. No choice
// gives nullopt.
std::optional<std::size_t> CMarrowbyDlg::ChooseOne(const UiText& question,
                                                   const std::vector<std::string>& items) {
    QStringList shown;
    for (const std::string& item : items)
        shown << QString::fromStdString(item);
    const std::optional<int> chosen = platform::ChooseOne(this, Rendered(question), shown);
    // Tested before the cast: -1 as a size_t would become a huge index.
    if (!chosen || *chosen < 0)
        return std::nullopt;
    return static_cast<std::size_t>(*chosen);
}

std::optional<SaveChoice> CMarrowbyDlg::ChooseSaveFile(const std::string& initialName,
                                                       const std::vector<UiText>& filters) {
    QStringList shown;
    for (const UiText& filter : filters)
        shown << Rendered(filter);
    const auto choice = platform::ChooseSaveFile(this, QString::fromStdString(initialName), shown);
    if (!choice)
        return std::nullopt;
    // The path leaves as the system's bytes, like every path the rules receive; OpenReport turns
    // it back for Qt.
    return SaveChoice{platform::ToSystemPath(choice->path), choice->typeIndex};
}

void CMarrowbyDlg::OpenReport(const ExportTarget& report) {
    const QString path = platform::FromSystemPath(report.path);
    if (report.kind == ReportKind::Html)
        platform::OpenAddress(QUrl::fromLocalFile(path));
    else
        platform::LaunchTextEditor(path);
}

std::string CMarrowbyDlg::ClipboardText() {
    return platform::ClipboardText().toStdString();
}

void CMarrowbyDlg::OpenListWindow(const std::string& list) {
    // The dialog is the parent, and the attribute below deletes the window as soon as it closes;
    // without it, closed windows would stay in memory as long as the dialog. Each call opens a new
    // window.
    auto* window = new CListDlg(list, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// Call this before the controls are disabled: afterwards the focus may have moved, and the wrong
// control would be remembered. OnVerify keeps its control in the same field.
void CMarrowbyDlg::SetFocusAside() {
    m_focusBeforeRun = focusWidget();
    if (m_focusBeforeRun)
        m_focusBeforeRun->clearFocus();
}

// Call this after the controls are enabled again, since a disabled control is passed over. The
// remembered control is forgotten either way, so a second call does nothing.
void CMarrowbyDlg::BringFocusBack() {
    if (m_focusBeforeRun && m_focusBeforeRun->isEnabled())
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
    m_focusBeforeRun.clear();
}

bool CMarrowbyDlg::RunWorker(ReportingWork work, std::stop_source* stop) {
    return platform::CallInWorker<Continuation>(
        this, std::move(work),
        [](Continuation next) {
            // The work returns the step to take once it is done; an empty one means there is none.
            if (next)
                next();
        },
        [this](int position) { SetProgressPosition(position); }, stop);
}

} // namespace tamsel
