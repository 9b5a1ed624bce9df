// Fixtures for the tests that drive the real dialog offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QUrl>
#include <memory>
#include <ostream>

#include "gui/app/MarrowbyDlg.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/ValueText.h"
#include "gui/platform/Platform.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

namespace tamsel::test {

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CMarrowbyDlg& dialog() { return *m_dialog; }
    template <typename T> T* Find(const char* name) {
        return m_dialog->findChild<T*>(QString::fromLatin1(name));
    }
    CEditBox* Edit(const char* name) { return Find<CEditBox>(name); }
    // A label's text, or a result value's.
    QString Text(const char* name) { return ValueText(Find<QWidget>(name)); }

    // What the error box would have shown, in order.
    QStringList m_errors;
    // What the information box would have shown, in order.
    QStringList m_information;
    // The questions asked, and the answer each gets.
    QStringList m_questions;
    bool m_answer = true;
    // Addresses that the program asked to open.
    QList<QUrl> m_opened;

private:
    std::unique_ptr<CMarrowbyDlg> m_dialog;
};

// Drops files on target as a file manager does: a text/uri-list of local
// addresses, each name percent-encoded byte for byte.
void DropUriList(QWidget* target, const QByteArray& uriList, QPoint at = QPoint(5, 5));
// Drops text on target, as dragged from a web page.
void DropText(QWidget* target, const QString& text);
void Drop(QWidget* target, const QList<QUrl>& urls);
// The address of a local file whose name is the system's bytes.
QByteArray FileUri(const std::string& systemPath);
// Puts text on the real clipboard.
void SetClipboard(const QString& text);

} // namespace tamsel::test
