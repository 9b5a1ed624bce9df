#include "support/GuiTestSupport.h"

#include <QTest>

namespace tamsel::test {

void DialogFixture::SetUp() {
    platform::RestoreDefaultHooks();
    auto& hooks = platform::CurrentHooks();
    hooks.showError = [this](QWidget*, const QString& text) { m_errors.append(text); };
    hooks.openAddress = [this](const QUrl& address) {
        m_opened.append(address);
        return true;
    };
    // Tests that want a clipboard text for the hash box's focus set their own.
    hooks.clipboardText = [] { return QString(); };
    m_dialog = std::make_unique<CMarrowbyDlg>();
    m_dialog->Create();
    m_dialog->show();
    m_dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
}

void DialogFixture::TearDown() {
    m_dialog.reset();
    platform::RestoreDefaultHooks();
}

} // namespace tamsel::test
