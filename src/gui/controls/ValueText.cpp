#include "gui/controls/ValueText.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>

#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

QString TextToCopy(const QLabel* label) {
    return label->hasSelectedText() ? label->selectedText() : label->text();
}

void SelectAll(QLabel* label) {
    if (!label->text().isEmpty())
        label->setSelection(0, static_cast<int>(label->text().size()));
}

class ValueCopier : public QObject {
public:
    explicit ValueCopier(QLabel* label) : QObject(label), m_label(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_label)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                SelectAll(m_label);
            return false;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
                Copy();
                return true;
            }
            return false;
        case QEvent::ContextMenu:
            ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    void Copy() {
        const QString text = TextToCopy(m_label);
        if (!text.isEmpty())
            platform::CopyProgramOutput(text);
    }

    void ShowMenu(const QPoint& at) {
        QMenu menu(m_label);
        QAction* copy = menu.addAction(QCoreApplication::translate("tamsel::ValueText", "&Copy"),
                                       this, [this] { Copy(); });
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(!m_label->text().isEmpty());
        QAction* all =
            menu.addAction(QCoreApplication::translate("tamsel::ValueText", "Select &All"), this,
                           [this] { SelectAll(m_label); });
        all->setShortcut(QKeySequence::SelectAll);
        all->setEnabled(!m_label->text().isEmpty());
        menu.exec(at);
    }

    QLabel* m_label;
};

} // namespace

void MakeValueCopyable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->installEventFilter(new ValueCopier(label));
    SetValueText(label, label->text());
}

void SetValueText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleDescription(text);
    // An empty value is no stop for the Tab key.
    label->setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void AnnounceValue(QLabel* label) {
    QAccessibleEvent event(label, QAccessible::Alert);
    platform::SendAccessibleEvent(&event);
}

} // namespace tamsel
