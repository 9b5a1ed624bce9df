#include "gui/controls/ValueText.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

QString SelectedText(const QWidget* value) {
    if (const auto* label = qobject_cast<const QLabel*>(value))
        return label->selectedText();
    return static_cast<const QLineEdit*>(value)->selectedText();
}

void SelectAll(QWidget* value) {
    if (auto* label = qobject_cast<QLabel*>(value)) {
        if (!label->text().isEmpty())
            label->setSelection(0, static_cast<int>(label->text().size()));
        return;
    }
    static_cast<QLineEdit*>(value)->selectAll();
}

QString TextToCopy(const QWidget* value) {
    const QString selected = SelectedText(value);
    return selected.isEmpty() ? ValueText(value) : selected;
}

class ValueCopier : public QObject {
public:
    explicit ValueCopier(QWidget* value) : QObject(value), m_value(value) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_value)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                SelectAll(m_value);
            return false;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
                // The override claims the key from the dialog's shortcuts;
                // the press copies.
                if (event->type() == QEvent::KeyPress)
                    Copy();
                event->accept();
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
        const QString text = TextToCopy(m_value);
        if (!text.isEmpty())
            platform::CopyProgramOutput(text);
    }

    void ShowMenu(const QPoint& at) {
        const bool empty = ValueText(m_value).isEmpty();
        QMenu menu(m_value);
        QAction* copy = menu.addAction(QCoreApplication::translate("tamsel::ValueText", "&Copy"),
                                       this, [this] { Copy(); });
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(!empty);
        QAction* all =
            menu.addAction(QCoreApplication::translate("tamsel::ValueText", "Select &All"), this,
                           [this] { SelectAll(m_value); });
        all->setShortcut(QKeySequence::SelectAll);
        all->setEnabled(!empty);
        menu.exec(at);
    }

    QWidget* m_value;
};

} // namespace

CValueBox::CValueBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
    // The text starts where a framed label's does: inside the frame's pixel
    // and three more.
    setTextMargins(2, 1, 1, 1);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A drop lands on the dialog, as on the labels.
    setAcceptDrops(false);
    // The dialog's face shows through; the text is in the labels' colour.
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::transparent);
        colours.setColor(group, QPalette::Text, colours.color(group, QPalette::WindowText));
    }
    setPalette(colours);
}

void CValueBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MakeValueCopyable(QWidget* value) {
    if (auto* label = qobject_cast<QLabel*>(value))
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->installEventFilter(new ValueCopier(value));
    SetValueText(value, ValueText(value));
}

QString ValueText(const QWidget* value) {
    if (const auto* label = qobject_cast<const QLabel*>(value))
        return label->text();
    return static_cast<const QLineEdit*>(value)->text();
}

void SetValueText(QWidget* value, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(value)) {
        label->setText(text);
    } else {
        auto* box = static_cast<QLineEdit*>(value);
        box->setText(text);
        box->setCursorPosition(0);
    }
    value->setAccessibleDescription(text);
    // An empty value is no stop for the Tab key.
    value->setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void AnnounceValue(QWidget* value) {
    QAccessibleEvent event(value, QAccessible::Alert);
    platform::SendAccessibleEvent(&event);
}

} // namespace tamsel
