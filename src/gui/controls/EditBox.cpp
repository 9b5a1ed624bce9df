#include "gui/controls/EditBox.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace tamsel {

CEditBox::CEditBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText)
            return;
        EnforceLimit();
        m_length = static_cast<int>(toPlainText().size());
        emit userEdited();
    });
}

void CEditBox::SetLimitText(int maxCharacters) {
    m_limit = maxCharacters;
}

void CEditBox::SetText(const QString& text) {
    // The limit is the user's: text the program sets is kept whole.
    m_settingText = true;
    setPlainText(text);
    m_length = static_cast<int>(text.size());
    m_settingText = false;
}

void CEditBox::ReplaceTextAsUser(const QString& text) {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    setTextCursor(cursor);
}

int CEditBox::Room() const {
    if (m_limit <= 0)
        return INT_MAX;
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return m_limit - (static_cast<int>(toPlainText().size()) - selected);
}

void CEditBox::EnforceLimit() {
    // A last guard for edits that bypass the handlers below: an edit may not
    // make the text longer than the limit, nor longer than a text the
    // program set beyond it.
    const int allowed = std::max(m_limit, m_length);
    if (m_limit <= 0 || toPlainText().size() <= allowed)
        return;
    const bool wasSetting = m_settingText;
    m_settingText = true;
    QTextCursor cursor(document());
    cursor.setPosition(allowed);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_settingText = wasSetting;
}

void CEditBox::keyPressEvent(QKeyEvent* event) {
    const bool inserts = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         (!event->text().isEmpty() && event->text().at(0).isPrint());
    const bool paste = event->matches(QKeySequence::Paste);
    if (inserts && !paste && event->key() != Qt::Key_Backspace && Room() <= 0) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CEditBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && event->commitString().size() > Room()) {
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        trimmed.setCommitString(event->commitString().left(std::max(0, Room())),
                                event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&trimmed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool CEditBox::canInsertFromMimeData(const QMimeData* source) const {
    // Dropped files belong to the dialog, not to the text.
    return !source->hasUrls() && QPlainTextEdit::canInsertFromMimeData(source);
}

void CEditBox::insertFromMimeData(const QMimeData* source) {
    if (source->hasUrls() || !source->hasText())
        return;
    if (m_pasteFilter && m_pasteFilter(*source))
        return;
    const int room = Room();
    if (room <= 0) {
        QApplication::beep();
        return;
    }
    // Like a limited edit control, paste as much as fits.
    textCursor().insertText(source->text().left(room));
}

void CEditBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLost();
}

void CEditBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // Reached with the Tab key, a box selects its whole text, so that typing
    // replaces it, as dialog boxes do.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
    // A context menu that closes hands the focus back without it ever having
    // left the box for the user; its Paste must not find the box refilled.
    if (event->reason() != Qt::PopupFocusReason)
        emit focusGained();
}

void CEditBox::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void CEditBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void CEditBox::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

} // namespace tamsel
