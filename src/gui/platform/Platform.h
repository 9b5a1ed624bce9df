// What Tamsel asks of the desktop, behind one thin seam that tests replace:
// message boxes, file choosers, opening an address, starting the text editor
// and reading the clipboard. User-interface thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class QAccessibleEvent;
class QMimeData;

namespace tamsel::platform {

struct SaveChoice {
    QString path;      // the full path chosen
    int typeIndex = 1; // 1-based index of the chosen file type
};

struct Hooks {
    std::function<void(QWidget* owner, const QString& text)> showError;
    std::function<bool(QWidget* owner, const QString& text)> askYesNo;
    std::function<void(QWidget* owner, const QString& text)> showInformation;
    // One of items chosen after text; nothing when cancelled.
    std::function<std::optional<int>(QWidget* owner, const QString& text, const QStringList& items)>
        chooseOne;
    std::function<QString(QWidget* owner)> chooseOpenFile;
    std::function<std::optional<SaveChoice>(QWidget* owner, const QString& initialName,
                                            const QStringList& filters)>
        chooseSaveFile;
    std::function<bool(const QUrl& address)> openAddress;
    std::function<bool(const QString& path)> launchTextEditor;
    std::function<QString()> clipboardText;
    // Hands an event to the screen reader, if one listens.
    std::function<void(QAccessibleEvent* event)> sendAccessibleEvent;
};

// The hooks in force; tests assign their own and call RestoreDefaultHooks().
Hooks& CurrentHooks();
void RestoreDefaultHooks();

// A modal message box owned by owner: caption "Tamsel", error icon, one OK.
void ShowError(QWidget* owner, const QString& text);
// A modal question owned by owner: caption "Tamsel", Yes and No, No the
// default. True for Yes.
bool AskYesNo(QWidget* owner, const QString& text);
// An account the user reads and may copy from (a key's fingerprint).
void ShowInformation(QWidget* owner, const QString& text);
// A modal choice of one of items, owned by owner, after text; nothing when
// cancelled.
std::optional<int> ChooseOne(QWidget* owner, const QString& text, const QStringList& items);
// The open dialog for any existing file; empty when cancelled.
QString ChooseOpenFile(QWidget* owner);
std::optional<SaveChoice> ChooseSaveFile(QWidget* owner, const QString& initialName,
                                         const QStringList& filters);
bool OpenAddress(const QUrl& address);
bool LaunchTextEditor(const QString& path);
// The clipboard's text; nothing when Tamsel itself put it there (a value
// copied from the result area), so that no output of the program comes back
// as an input.
QString ClipboardText();
// Puts text on the clipboard marked as the program's own output.
void CopyProgramOutput(const QString& text);
// True for data that CopyProgramOutput put on the clipboard.
bool IsProgramOutput(const QMimeData& data);
void SendAccessibleEvent(QAccessibleEvent* event);

// A path as the system's file calls take it (the local 8-bit encoding).
std::string ToSystemPath(const QString& path);
QString FromSystemPath(const std::string& path);

} // namespace tamsel::platform
