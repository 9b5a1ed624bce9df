#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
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
    hooks.showInformation = [this](QWidget*, const QString& text) { m_information.append(text); };
    hooks.askYesNo = [this](QWidget*, const QString& text) {
        m_questions.append(text);
        return m_answer;
    };
    // The real clipboard, empty unless a test puts a text on it.
    QApplication::clipboard()->clear();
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

namespace {

void DropData(QWidget* target, const QMimeData& data, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

void DropUriList(QWidget* target, const QByteArray& uriList, QPoint at) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    DropData(target, data, at);
}

void DropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    DropData(target, data, QPoint(5, 5));
}

void Drop(QWidget* target, const QList<QUrl>& urls) {
    QByteArray list;
    for (const QUrl& url : urls)
        list += url.toEncoded() + "\r\n";
    DropUriList(target, list);
}

QByteArray FileUri(const std::string& systemPath) {
    return "file://" + QByteArray::fromStdString(systemPath).toPercentEncoding("/");
}

void SetClipboard(const QString& text) {
    QApplication::clipboard()->setText(text);
}

} // namespace tamsel::test
