// The Windows window, driven with real window messages under Wine: typed
// characters, button clicks, a dropped file, the clipboard and the save
// dialog, read back from the controls as a user would see them.
#include <winsock2.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/dialog/ControlIds.h"
#include "core/paint/ColorRef.h"
#include "support/TestEnvironment.h"
#include "win/MainWindow.h"
#include "win/UpdateFetch.h"
#include "win/WinText.h"

namespace tamsel::win {
namespace {

constexpr const char* kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Dispatches the thread's messages until done says so; false on time-out.
bool Pump(const std::function<bool()>& done, int milliseconds = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(5);
    }
}

std::wstring TextOf(HWND control) {
    wchar_t text[1024]{};
    GetWindowTextW(control, text, 1024);
    return text;
}

// The colour the window tells a label to draw its text in.
COLORREF TextColourOf(HWND window, HWND label) {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
}

// The dialog box the window shows, modal, on this thread; null until then.
HWND ShownDialog() {
    HWND dialog = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// The save dialog the window opens next is answered with g_saveAs, as a
// user types a name and presses Save.
std::wstring g_saveAs;
void CALLBACK AnswerSaveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ShownDialog();
    if (dialog == nullptr)
        return;
    KillTimer(nullptr, timer);
    HWND name = GetDlgItem(dialog, 0x47c); // the file name box
    if (name == nullptr)
        name = GetDlgItem(dialog, 0x480);
    SetWindowTextW(name, g_saveAs.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The message box the window shows next is read into g_boxText and
// answered with g_answer.
std::wstring g_boxText;
int g_answer = IDYES;
void CALLBACK AnswerMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = ShownDialog();
    if (box == nullptr)
        return;
    KillTimer(nullptr, timer);
    wchar_t text[4096]{};
    GetDlgItemTextW(box, 0xFFFF, text, 4096); // the message box's text
    g_boxText = text;
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(g_answer), 0);
}

// A feed server on 127.0.0.1 for one exchange: with a body, the request's
// head is kept and the answer is a 200 with that body; without one, the
// connection and the request are taken and never answered.
class FeedServer {
public:
    explicit FeedServer(std::optional<std::string> body) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        int length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (body)
            m_thread = std::thread([this, body = std::move(*body)] { Answer(body); });
    }
    ~FeedServer() {
        closesocket(m_listener);
        if (m_thread.joinable())
            m_thread.join();
        WSACleanup();
    }
    FeedAddress Address() const { return {L"127.0.0.1", m_port, L"/product_versions.xml"}; }
    std::string head; // the request as received, once answered

private:
    void Answer(const std::string& body) {
        const SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        send(client, answer.data(), static_cast<int>(answer.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }

    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::thread m_thread;
};

class WindowsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // No test asks the maker's site; a closed port refuses at once.
        SetFeedAddressForTests({L"127.0.0.1", 9, L"/product_versions.xml"});
    }
    void SetUp() override {
        m_folder = test::TempDir();
        m_hello = Utf8Path(test::WriteFile("hello.txt", "hello\n"));
        // Nothing of an earlier test on the clipboard.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void Open(const std::optional<std::string>& file) {
        ASSERT_TRUE(m_window.Create(GetModuleHandleW(nullptr), file, SW_SHOWNORMAL));
        m_window.SetReportOpener([this](const ExportTarget& report) { m_opened = report.path; });
        Pump([] { return false; }, 200);
    }
    HWND Item(int id) const { return m_window.Control(id); }
    // The user puts the focus into a box, selects its text and types.
    void Type(int id, const std::string& text) {
        SetFocus(Item(id));
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        for (wchar_t c : Wide(text))
            SendMessageW(Item(id), WM_CHAR, c, 1);
    }
    void Verify() {
        SendMessageW(Item(IDC_VERIFY), BM_CLICK, 0, 0);
        ASSERT_TRUE(Pump([this] { return !m_window.Model().RunUnderWay(); }));
    }
    COLORREF Colour(int id) const { return TextColourOf(m_window.Handle(), Item(id)); }
    void Drop(const std::string& path, int overId) {
        RECT box{};
        GetWindowRect(Item(overId), &box);
        MapWindowPoints(nullptr, m_window.Handle(), reinterpret_cast<POINT*>(&box), 2);
        const std::wstring wide = Wide(path);
        const std::size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
        HGLOBAL drop = GlobalAlloc(GHND, bytes);
        auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
        files->pFiles = sizeof(DROPFILES);
        files->pt = {box.left + 5, box.top + 5};
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), wide.c_str(),
                    wide.size() * sizeof(wchar_t));
        GlobalUnlock(drop);
        SendMessageW(m_window.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    }

    MainWindow m_window;
    std::filesystem::path m_folder;
    std::string m_hello;
    std::string m_opened;
};

TEST_F(WindowsWindow, OpensOnTheFileWithTheTitleAndTheTemplatesClientArea) {
    Open(m_hello);
    wchar_t title[128]{};
    GetWindowTextW(m_window.Handle(), title, 128);
    EXPECT_EQ(std::wstring(title), L"Tamsel - tamsel.example.org");
    RECT client{};
    GetClientRect(m_window.Handle(), &client);
    EXPECT_EQ(client.right, 760);
    EXPECT_EQ(client.bottom, 590);
    EXPECT_EQ(TextOf(Item(IDC_FILE_PATH)), Wide(m_hello));
    EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)),
              L"<Enter MD5 or SHA1 or SHA256 hash for the above download file>");
    EXPECT_EQ(GetFocus(), Item(IDC_VERIFY));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_EXPORT)));
}

TEST_F(WindowsWindow, ATypedHashVerifiesGreenAndAnotherRed) {
    Open(m_hello);
    Type(IDC_HASH_TEXT, kHelloMd5);
    EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)), L"MD5 hash detected !");
    EXPECT_EQ(Colour(IDC_HASH_HINT), kStatusGreen);
    Verify();
    EXPECT_EQ(TextOf(Item(IDC_RESULT_VERDICT)), L"Successful => Both Hashes are Identical");
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusGreen);
    EXPECT_EQ(TextOf(Item(IDC_RESULT_GENERATED)), Wide(kHelloMd5));
    EXPECT_EQ(SendMessageW(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 100);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_EXPORT)));

    Type(IDC_HASH_TEXT, std::string(32, 'a'));
    Verify();
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusRed);
    EXPECT_NE(TextOf(Item(IDC_RESULT_VERDICT)).find(L"Failed"), std::wstring::npos)
        << Utf8(TextOf(Item(IDC_RESULT_VERDICT)));
    Type(IDC_HASH_TEXT, "xyz");
    EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)), L"Invalid hash detected !");
    EXPECT_EQ(Colour(IDC_HASH_HINT), kStatusRed);
}

TEST_F(WindowsWindow, ADroppedFileFillsThePathAndADroppedListTheHash) {
    Open(std::nullopt);
    Drop(m_hello, IDC_FILE_PATH);
    EXPECT_EQ(TextOf(Item(IDC_FILE_PATH)), Wide(m_hello));
    const std::string list = Utf8Path(test::WriteFile(
        "MD5SUMS", std::string(32, 'a') + "  other.txt\n" + kHelloMd5 + "  hello.txt\n"));
    Drop(list, IDC_HASH_TEXT);
    EXPECT_EQ(TextOf(Item(IDC_FILE_PATH)), Wide(m_hello));
    EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)), Wide(kHelloMd5));
    Verify();
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusGreen);
}

// Another file dropped on the hash box is compared with the download, as in
// the Linux window: both digests, green for the same bytes, red otherwise.
TEST_F(WindowsWindow, ASecondFileDroppedOnTheHashBoxIsCompared) {
    const std::string copy = Utf8Path(test::WriteFile("copy.txt", "hello\n"));
    const std::string other = Utf8Path(test::WriteFile("other.txt", "hellO\n"));
    Open(m_hello);
    Drop(copy, IDC_HASH_TEXT);
    EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)), Wide(copy));
    EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)),
              L"Verify will compare the download file with copy.txt: both are hashed with SHA256");
    Verify();
    EXPECT_EQ(TextOf(Item(IDC_RESULT_VERDICT)), L"Successful => Both Files are Identical");
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusGreen);
    EXPECT_EQ(TextOf(Item(IDC_RESULT_FILE)), L" hello.txt, compared with copy.txt");
    EXPECT_EQ(TextOf(Item(IDC_RESULT_ORIGINAL)), TextOf(Item(IDC_RESULT_GENERATED)));
    Drop(other, IDC_HASH_TEXT);
    Verify();
    EXPECT_EQ(TextOf(Item(IDC_RESULT_VERDICT)), L"Failed => The Two Files are Different");
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusRed);
}

// A hash copied from the result area is the program's own: pasted back, it
// is refused, and the clipboard never fills the hash box with it.
TEST_F(WindowsWindow, TheProgramsOwnHashNeverComesBack) {
    Open(m_hello);
    Type(IDC_HASH_TEXT, std::string(32, 'a'));
    Verify();
    HWND generated = Item(IDC_RESULT_GENERATED);
    SendMessageW(generated, EM_SETSEL, 0, -1);
    SendMessageW(generated, WM_COPY, 0, 0);
    Type(IDC_HASH_TEXT, "\b"); // emptied by the user
    SetFocus(Item(IDC_VERIFY));
    SetFocus(Item(IDC_HASH_TEXT)); // the auto-fill looks at the clipboard
    EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)), L"");
    SendMessageW(Item(IDC_HASH_TEXT), WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)), L"");
    EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)),
              L"That is the hash Tamsel generated, not the one published for the download");
    EXPECT_EQ(Colour(IDC_HASH_HINT), kStatusRed);
}

// Export to TEXT through the save dialog writes the report every window
// writes, byte for byte, but for the path.
TEST_F(WindowsWindow, ExportWritesTheTextReportOfEveryWindow) {
    Open(m_hello);
    Type(IDC_HASH_TEXT, kHelloMd5);
    Verify();
    const std::filesystem::path report = m_folder / "report.txt";
    g_saveAs = report.wstring();
    SetTimer(nullptr, 0, 50, AnswerSaveDialog);
    SendMessageW(m_window.Handle(), WM_COMMAND, MAKEWPARAM(IDC_EXPORT_TEXT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(IDC_EXPORT_TEXT)));
    EXPECT_EQ(m_opened, Utf8Path(report));
    std::string expected =
        test::ReadFile(std::filesystem::path(TAMSEL_TEST_DATA) / "report" / "window-match.txt");
    expected.replace(expected.find("@PATH@"), 6, m_hello);
    EXPECT_EQ(test::ReadFile(report), expected);
}

// A signed list beside the download, its signer trusted by dropping the
// key on the window: minisign's, signify's, SSH's and OpenPGP's alike are
// checked here as on Linux, green, the hash taken from the list.
class SignedListWindow : public WindowsWindow {
protected:
    void ExpectGreen(const char* folder, const char* signature, const char* key,
                     const wchar_t* asked) {
        test::IsolateHome();
        const std::filesystem::path data = std::filesystem::path(TAMSEL_TEST_DATA) / folder;
        const std::filesystem::path beside = std::filesystem::u8path(m_hello).parent_path();
        for (const char* name : {"SHA256SUMS", signature})
            std::filesystem::copy_file(data / name, beside / name);
        Open(std::nullopt);
        g_answer = IDYES;
        g_boxText.clear();
        SetTimer(nullptr, 0, 50, AnswerMessageBox);
        // GnuPG reads an OpenPGP key on a worker: the question comes after.
        Drop(Utf8Path(data / key), IDC_FILE_PATH);
        ASSERT_TRUE(Pump([] { return !g_boxText.empty(); }));
        EXPECT_EQ(g_boxText.find(asked), 0u) << Utf8(g_boxText);

        Drop(m_hello, IDC_FILE_PATH);
        ASSERT_TRUE(Pump([this] {
            return TextOf(Item(IDC_HASH_HINT)).find(L"SHA256SUMS") != std::wstring::npos;
        })) << Utf8(TextOf(Item(IDC_HASH_HINT)));
        EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)).find(L"Hash from SHA256SUMS, signed by "), 0u)
            << Utf8(TextOf(Item(IDC_HASH_HINT)));
        EXPECT_EQ(Colour(IDC_HASH_HINT), kStatusGreen);
        EXPECT_EQ(TextOf(Item(IDC_HASH_TEXT)),
                  L"5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03");
    }
};

TEST_F(SignedListWindow, Minisign) {
    ExpectGreen("minisigned-list", "SHA256SUMS.minisig", "publisher.pub",
                L"Trust this minisign or signify public key");
}

TEST_F(SignedListWindow, OpenPgp) {
    ExpectGreen("openpgp-list", "SHA256SUMS.asc", "publisher.asc", L"Trust this OpenPGP key");
}

TEST_F(SignedListWindow, Signify) {
    ExpectGreen("signify-list", "SHA256SUMS.sig", "publisher.pub",
                L"Trust this minisign or signify public key");
}

TEST_F(SignedListWindow, Ssh) {
    ExpectGreen("ssh-signed-list", "SHA256SUMS.sig", "publisher.pub", L"Trust this SSH public key");
}

// A program or installer dropped on the window: who signed it, on the hint
// line, never green; red for one altered after it was signed.
TEST_F(WindowsWindow, AnInstallersSignerIsOnTheHintLine) {
    const std::filesystem::path data = std::filesystem::path(TAMSEL_TEST_DATA) / "authenticode";
    struct Case {
        const char* file;
        const wchar_t* hint;
        COLORREF colour;
    } const cases[] = {
        {"tiny-signed.msi",
         L"Authenticode: signed by Tamsel Tests Ltd, a certificate Windows trusts (click for "
         L"details)",
         kBlack},
        {"tiny.exe", L"Authenticode: not signed", kBlack},
        {"tiny-altered.exe", L"Authenticode: its signature is BAD: the file is not what was signed",
         kStatusRed},
    };
    Open(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::copy_file(data / c.file, m_folder / c.file);
        Drop(Utf8Path(m_folder / c.file), IDC_FILE_PATH);
        // The system checks it on a worker: the hint comes when it has.
        Pump([this, &c] { return TextOf(Item(IDC_HASH_HINT)) == c.hint; });
        EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)), c.hint);
        EXPECT_EQ(Colour(IDC_HASH_HINT), c.colour);
    }
}

// A download with its Sigstore bundle beside it: the bundle is checked, and
// its signer named, not yet trusted.
TEST_F(WindowsWindow, ADownloadsSigstoreBundleIsCheckedAndItsSignerNamed) {
    test::IsolateHome();
    const std::filesystem::path suite =
        std::filesystem::path(TAMSEL_TEST_DATA) / "sigstore-conformance";
    std::filesystem::copy_file(suite / "a.txt", m_folder / "a.txt");
    std::filesystem::copy_file(suite / "cases" / "happy-path-v0.3" / "bundle.sigstore.json",
                               m_folder / "a.txt.sigstore.json");
    Open(std::nullopt);
    Drop(Utf8Path(m_folder / "a.txt"), IDC_FILE_PATH);
    ASSERT_TRUE(Pump([this] {
        return TextOf(Item(IDC_HASH_HINT)).find(L"sigstore") != std::wstring::npos;
    })) << Utf8(TextOf(Item(IDC_HASH_HINT)));
    EXPECT_EQ(TextOf(Item(IDC_HASH_HINT)), L"a.txt.sigstore.json signs this file as an identity "
                                           L"you do not trust yet (click to see who)");
    EXPECT_EQ(Colour(IDC_HASH_HINT), kBlack);
}

// Once per start, the version feed is asked for fresh, as the version
// checker; a feed that names another version shows its notice in the
// update link.
TEST_F(WindowsWindow, TheUpdateLinkShowsANewerVersionTheFeedNames) {
    FeedServer server("<products><product>Tamsel<version>9.9</version></product></products>");
    SetFeedAddressForTests(server.Address());
    Open(std::nullopt);
    EXPECT_TRUE(Pump([this] { return !TextOf(Item(IDC_UPDATE_LINK)).empty(); }));
    SetFeedAddressForTests({L"127.0.0.1", 9, L"/product_versions.xml"});
    EXPECT_EQ(TextOf(Item(IDC_UPDATE_LINK)), L"New Version 9.9 is Available, Download Now");
    EXPECT_TRUE(GetWindowLongPtrW(Item(IDC_UPDATE_LINK), GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(server.head.find("GET /product_versions.xml HTTP/1.1\r\n"), 0u) << server.head;
    for (const char* header : {"User-Agent: Software Verion Checker\r\n",
                               "Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"})
        EXPECT_NE(server.head.find(header), std::string::npos) << header << " in\n" << server.head;
}

// A server that takes the connection and the request and never answers:
// closing the window does not wait for it.
TEST_F(WindowsWindow, ClosingDoesNotWaitForASilentUpdateServer) {
    const FeedServer silent(std::nullopt);
    SetFeedAddressForTests(silent.Address());
    Open(std::nullopt);
    SetFeedAddressForTests({L"127.0.0.1", 9, L"/product_versions.xml"});
    const HWND window = m_window.Handle();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

// A screen reader names a button by its text and a box by the label just
// before it; the Browse button, drawn with a sign, says what it does.
TEST_F(WindowsWindow, AScreenReaderNamesTheBoxesTheValuesAndTheBrowseButton) {
    Open(m_hello);
    EXPECT_EQ(TextOf(Item(IDC_BROWSE)), L"Browse for the download file");
    const std::pair<int, int> labelled[] = {
        {IDC_PATH_LABEL, IDC_FILE_PATH},           {IDC_HASH_LABEL, IDC_HASH_TEXT},
        {IDC_FILE_NAME_LABEL, IDC_RESULT_FILE},    {IDC_METHOD_LABEL, IDC_RESULT_METHOD},
        {IDC_ORIGINAL_LABEL, IDC_RESULT_ORIGINAL}, {IDC_GENERATED_LABEL, IDC_RESULT_GENERATED},
        {IDC_VERDICT_LABEL, IDC_RESULT_VERDICT},
    };
    for (const auto& [label, control] : labelled)
        EXPECT_EQ(GetWindow(Item(control), GW_HWNDPREV), Item(label)) << control;
}

// The keyboard alone: Tab moves through the boxes as the template orders
// them, the typed hash is verified with the keyboard, as the message loop
// of the window dispatches it.
// A key pressed where the focus is, through the dialog's keyboard handling.
void Press(HWND window, WPARAM key) {
    HWND focus = GetFocus();
    for (const UINT message : {UINT{WM_KEYDOWN}, UINT{WM_CHAR}, UINT{WM_KEYUP}}) {
        if (message == WM_CHAR && key != VK_RETURN)
            continue;
        MSG event{focus,
                  message,
                  message == WM_CHAR ? WPARAM{'\r'} : key,
                  message == WM_KEYUP ? LPARAM(0xC0000001) : LPARAM(1),
                  0,
                  {}};
        if (!IsDialogMessageW(window, &event)) {
            TranslateMessage(&event);
            DispatchMessageW(&event);
        }
    }
    Pump([] { return false; }, 50);
}

// Enter breaks the line in the path and hash boxes, as the template's boxes
// want it, and follows a focused link; it presses Verify nowhere else but
// on Verify.
TEST_F(WindowsWindow, EnterBreaksTheLineInABoxAndFollowsAFocusedLink) {
    Open(m_hello);
    std::wstring opened;
    m_window.SetLinkOpener([&opened](const std::wstring& address) { opened = address; });
    // The path box last, holding the file: leaving it looks at what it names.
    for (const int box : {IDC_HASH_TEXT, IDC_FILE_PATH}) {
        Type(box, box == IDC_FILE_PATH ? m_hello : std::string("ab"));
        Press(m_window.Handle(), VK_RETURN);
        EXPECT_NE(TextOf(Item(box)).find(L"\r\n"), std::wstring::npos) << box;
        EXPECT_FALSE(m_window.Model().RunUnderWay());
        EXPECT_FALSE(m_window.Model().LastRun().Completed());
    }
    Type(IDC_FILE_PATH, m_hello); // a path the box may be left with
    SetFocus(Item(IDC_HELP_LINK));
    Press(m_window.Handle(), VK_RETURN);
    EXPECT_EQ(opened, L"https://tamsel.example.org/");
    EXPECT_FALSE(m_window.Model().RunUnderWay());
    EXPECT_FALSE(m_window.Model().LastRun().Completed());
}

TEST_F(WindowsWindow, TheKeyboardAloneVerifies) {
    Open(m_hello);
    const auto press = [this](WPARAM key) {
        HWND focus = GetFocus();
        for (const UINT message : {UINT{WM_KEYDOWN}, UINT{WM_KEYUP}}) {
            MSG event{focus, message, key, message == WM_KEYUP ? 0xC0000001 : 1, 0, {}};
            if (!IsDialogMessageW(m_window.Handle(), &event)) {
                TranslateMessage(&event);
                DispatchMessageW(&event);
            }
        }
        Pump([] { return false; }, 50);
    };
    std::vector<int> visited;
    for (int i = 0; i < 3; ++i) {
        press(VK_TAB);
        visited.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(visited, (std::vector<int>{IDC_FILE_PATH, IDC_BROWSE, IDC_HASH_TEXT}));
    for (wchar_t c : Wide(kHelloMd5))
        SendMessageW(GetFocus(), WM_CHAR, c, 1);
    // On through the values and the links, round to Verify, and Space
    // presses it.
    visited.clear();
    for (int i = 0; i < 8; ++i) {
        press(VK_TAB);
        visited.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(visited, (std::vector<int>{IDC_RESULT_FILE, IDC_RESULT_METHOD, IDC_RESULT_ORIGINAL,
                                         IDC_RESULT_GENERATED, IDC_HELP_LINK, IDC_ABOUT_LINK,
                                         IDC_TOOLS_LINK, IDC_VERIFY}));
    ASSERT_EQ(GetFocus(), Item(IDC_VERIFY));
    press(VK_SPACE);
    ASSERT_TRUE(Pump([this] { return m_window.Model().LastRun().Completed(); }));
    EXPECT_EQ(Colour(IDC_RESULT_VERDICT), kStatusGreen);
    // The focus is back where it was.
    EXPECT_EQ(GetFocus(), Item(IDC_VERIFY));
}

} // namespace
} // namespace tamsel::win
