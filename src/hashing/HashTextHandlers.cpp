// The hash text box of the main dialog: while the user edits it, the hint
// line below says which kind of hash the text is; when it gets the focus, a
// hash-sized text on the clipboard is put into it.
#include "app/MarrowbyDlg.h"

#include "controls/ColourLabel.h"
#include "controls/EditBox.h"
#include "hashing/HashMethod.h"
#include "platform/Platform.h"

namespace tamsel {
namespace {

QString Trimmed(const QString& text) {
    return QString::fromStdString(TrimWhiteSpace(text.toStdString()));
}

} // namespace

void CMarrowbyDlg::OnHashTextChange() {
    const QString text = Trimmed(m_hashText->GetWindowText());
    if (text.isEmpty())
        return; // the hint keeps its last message and colour
    ClassifyHashText(text);
}

void CMarrowbyDlg::OnHashTextSetFocus() {
    const QString text = Trimmed(platform::ClipboardText());
    // MD5- and SHA256-sized texts only: a 40-character text is as often
    // something else as a SHA1 hash.
    const std::size_t length = CharacterCount(text.toStdString());
    if (length != 32 && length != 64)
        return;
    m_hashText->SetWindowText(text);
    ClassifyHashText(text);
}

void CMarrowbyDlg::ClassifyHashText(QString text) {
    const std::string trimmed = text.toStdString();
    // The colour first, so that the repaint the new text causes uses it.
    m_hintColor = ClassifyHash(trimmed) ? kStatusGreen : kStatusRed;
    ShowHashHint(QString::fromUtf8(HintFor(trimmed)));
}

void CMarrowbyDlg::ShowHashHint(const QString& text) {
    if (m_hashHint->text().compare(text, Qt::CaseInsensitive) == 0)
        return;
    m_hashHint->setText(text);
    RepaintBehind(m_hashHint, 50);
}

} // namespace tamsel
