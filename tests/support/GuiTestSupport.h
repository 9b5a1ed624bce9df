// Fixtures for the tests that drive the real dialog offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <ostream>

#include "app/MarrowbyDlg.h"
#include "controls/EditBox.h"
#include "platform/Platform.h"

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
    QString Text(const char* name) { return Find<QLabel>(name)->text(); }

    // What the error box would have shown, in order.
    QStringList m_errors;
    // Addresses that the program asked to open.
    QList<QUrl> m_opened;

private:
    std::unique_ptr<CMarrowbyDlg> m_dialog;
};

} // namespace tamsel::test
