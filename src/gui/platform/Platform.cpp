/*
 * Message boxes, file choosers, the desktop's openers, clipboard reading and accessibility events
 * are reached through one table of replaceable functions. A public function such as AskYesNo only
 * passes its arguments to the matching entry of CurrentHooks(), so replacing an entry changes the
 * result for every caller. The table starts out with the toolkit's own dialogs and services.
 * Copying goes round the table: CopyProgramOutput marks what it puts on the clipboard, and the
 * default clipboard reader looks for that mark and gives back empty text.
 */
#include "gui/platform/Platform.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>

#include "core/process/Process.h"

namespace tamsel::platform {
namespace {

void DefaultShowError(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tamsel"), text, QMessageBox::Ok, owner);
    // Names of files and keys come from outside: never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Blocks the caller in a nested event loop until the box is closed; timers and posted events
    // are still handled meanwhile.
    box.exec();
}

bool DefaultAskYesNo(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tamsel"), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    // Enter answers No unless the user moves to Yes, and Escape does too, as the box has a single
    // button of the No role.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<int> DefaultChooseOne(QWidget* owner, const QString& text, const QStringList& items) {
    bool chosen = false;
    const QString item =
        QInputDialog::getItem(owner, QStringLiteral("Tamsel"), text, items, 0, false, &chosen);
    if (!chosen)
        return std::nullopt;
    // The dialog gives back the text, not its position, so the position is looked up. Of equal
    // items the first is reported: picking the last of "a", "b", "a" gives 0.
    const int index = static_cast<int>(items.indexOf(item));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

void DefaultShowInformation(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tamsel"), text, QMessageBox::Ok,
                    owner);
    box.setTextFormat(Qt::PlainText);
    // Lets the user select and copy parts of the message, by mouse or keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

// The chooser keeps no history: the toolkit's settings lead to a folder
// that cannot exist (see the window's start-up).
QString DefaultChooseOpenFile(QWidget* owner) {
    // The chooser gives forward slashes on every system; the user sees
    // paths in the system's own form.
    return QDir::toNativeSeparators(QFileDialog::getOpenFileName(
        owner, QString(), QString(),
        QCoreApplication::translate("tamsel::platform", "All Files (*)")));
}

std::optional<SaveChoice> DefaultChooseSaveFile(QWidget* owner, const QString& initialName,
                                                const QStringList& filters) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The export commands ask themselves, about the name they will really
    // write (the chosen type may change its extension).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(filters);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveChoice choice;
    choice.path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    // Counts from 1: with two filters, choosing the second gives 1 + 1 = 2. A filter not found in
    // the list gives -1 + 1 = 0.
    choice.typeIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}

bool DefaultLaunchTextEditor(const QString& path) {
    // The desktop's editor for text files, started with an argument list and
    // never through a shell; the desktop's file handler when there is none.
    for (const char* editor : {"gnome-text-editor", "gedit", "kwrite", "kate", "mousepad", "pluma",
                               "xed", "featherpad"}) {
        // The first editor that starts ends the search, so the order of the names is the order of
        // preference.
        if (StartProgram(editor, {ToSystemPath(path)}))
            return true;
    }
    // fromLocalFile takes the text as a plain path, so a "#" in a file name stays part of the
    // name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A new entry in Hooks needs its default here, since the forwarding functions call entries without
// testing them.
Hooks DefaultHooks() {
    Hooks hooks;
    hooks.showError = DefaultShowError;
    hooks.askYesNo = DefaultAskYesNo;
    hooks.showInformation = DefaultShowInformation;
    hooks.chooseOne = DefaultChooseOne;
    hooks.chooseOpenFile = DefaultChooseOpenFile;
    hooks.chooseSaveFile = DefaultChooseSaveFile;
    hooks.openAddress = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
    hooks.launchTextEditor = DefaultLaunchTextEditor;
    hooks.clipboardText = [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The null test must come first, because IsProgramOutput takes a reference.
        return data == nullptr || IsProgramOutput(*data) ? QString() : data->text();
    };
    hooks.sendAccessibleEvent = [](QAccessibleEvent* event) {
        // The event remains the caller's; updateAccessibility does not delete it.
        QAccessible::updateAccessibility(event);
    };
    return hooks;
}

} // namespace

Hooks& CurrentHooks() {
    // Built on the first call and kept until the program ends. Callers get a reference, so they
    // can replace single entries; no lock guards such changes.
    static Hooks hooks = DefaultHooks();
    return hooks;
}

void RestoreDefaultHooks() {
    // Assigns into the same object, so references from CurrentHooks() stay valid while all
    // replaced entries are undone together.
    CurrentHooks() = DefaultHooks();
}

void ShowError(QWidget* owner, const QString& text) {
    CurrentHooks().showError(owner, text);
}
void ShowInformation(QWidget* owner, const QString& text) {
    CurrentHooks().showInformation(owner, text);
}

bool AskYesNo(QWidget* owner, const QString& text) {
    return CurrentHooks().askYesNo(owner, text);
}
std::optional<int> ChooseOne(QWidget* owner, const QString& text, const QStringList& items) {
    return CurrentHooks().chooseOne(owner, text, items);
}
QString ChooseOpenFile(QWidget* owner) {
    return CurrentHooks().chooseOpenFile(owner);
}
std::optional<SaveChoice> ChooseSaveFile(QWidget* owner, const QString& initialName,
                                         const QStringList& filters) {
    return CurrentHooks().chooseSaveFile(owner, initialName, filters);
}
bool OpenAddress(const QUrl& address) {
    return CurrentHooks().openAddress(address);
}
bool LaunchTextEditor(const QString& path) {
    return CurrentHooks().launchTextEditor(path);
}
QString ClipboardText() {
    return CurrentHooks().clipboardText();
}

namespace {
// Shared by the writer and the reader of the mark, which must agree on it.
constexpr const char* kProgramOutputType = "application/x-tamsel-output";
} // namespace

void CopyProgramOutput(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    // Only the presence of this format is tested, not its content; the plain text beside it is
    // what other programs paste.
    data->setData(QString::fromLatin1(kProgramOutputType), QByteArray("1"));
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

bool IsProgramOutput(const QMimeData& data) {
    return data.hasFormat(QString::fromLatin1(kProgramOutputType));
}
void SendAccessibleEvent(QAccessibleEvent* event) {
    CurrentHooks().sendAccessibleEvent(event);
}

std::string ToSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The counterpart of ToSystemPath. Bytes that are not valid in the system's file name encoding do
// not survive the way there and back.
QString FromSystemPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace tamsel::platform
