// The dialog's one-line text boxes: multi-line underneath (Enter inserts a line
// break), no wrapping and no scroll bars, with a length limit that typing,
// pasting and dropping text all respect. Text that the program sets is kept
// whole, whatever its length, and raises no change notification; only the
// user's edits do.
#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace tamsel {

class CEditBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CEditBox(QWidget* parent = nullptr);

    void SetLimitText(int maxCharacters);
    int LimitText() const { return m_limit; }
    // Sets the whole text without raising userEdited.
    void SetText(const QString& text);
    QString Text() const { return toPlainText(); }
    // Replaces the whole text as an edit of the user's would: it can be
    // undone and raises userEdited.
    void ReplaceTextAsUser(const QString& text);

    // Sees every text the user pastes or drops before it is inserted, the
    // limit not yet applied; returns true when it took the text itself.
    using PasteFilter = std::function<bool(const QMimeData& source)>;
    void SetPasteFilter(PasteFilter filter) { m_pasteFilter = std::move(filter); }

signals:
    // The user changed the text (typing, pasting, deleting, undo).
    void userEdited();
    // The box got the keyboard focus (not back from its own context menu).
    void focusGained();
    // The box lost the keyboard focus (not to its own context menu).
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int Room() const;
    void EnforceLimit();

    PasteFilter m_pasteFilter;
    int m_limit = 0;
    int m_length = 0; // the text's length after the last change
    bool m_settingText = false;
};

} // namespace tamsel
