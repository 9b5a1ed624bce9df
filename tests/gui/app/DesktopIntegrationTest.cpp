#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>

#include "core/desktop/DesktopFiles.h"
#include "gui/app/ExplorerVerb.h"
#include "gui/app/WindowStartup.h"
#include "support/GuiTestSupport.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

struct ProgramRun {
    int code;
    QString out, err;
};

ProgramRun RunProgram(const QStringList& arguments, bool withDisplay = true,
                      const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!withDisplay) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAMSEL_BINARY), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The entries a start writes for the user, as the core names them (their
// names and texts are the core's tests' to check).
QStringList UserEntries() {
    QStringList entries;
    for (const DesktopFile& file : ExplorerVerbFiles(""))
        entries << QString::fromStdString(file.relativePath);
    return entries;
}

// The system data folders (XDG_DATA_DIRS) while it lives: a fresh one, with
// an installed Tamsel's entries when asked for.
class SystemDataFolder {
public:
    explicit SystemDataFolder(bool installed) : m_saved(qgetenv("XDG_DATA_DIRS")) {
        const auto root = test::TempDir();
        if (installed) {
            for (const DesktopFile& file : ExplorerVerbFiles("")) {
                const auto entry = root / file.systemCounterpart;
                std::filesystem::create_directories(entry.parent_path());
                test::WriteFileAt(entry, "[Desktop Entry]\n");
            }
        }
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(root.string()));
    }
    ~SystemDataFolder() { qputenv("XDG_DATA_DIRS", m_saved); }
    SystemDataFolder(const SystemDataFolder&) = delete;
    SystemDataFolder& operator=(const SystemDataFolder&) = delete;

private:
    QByteArray m_saved;
};

QStringList EntryNames() {
    QStringList names;
    for (const QString& entry : UserEntries())
        names << QFileInfo(entry).fileName();
    return names;
}

QStringList UserEntriesPresent() {
    QStringList present;
    for (const QString& entry : UserEntries()) {
        if (QFileInfo::exists(DataHome() + "/" + entry))
            present << entry;
    }
    return present;
}

TEST(ExplorerVerb, EachStartWritesTheFileManagerEntries) {
#if defined(TAMSEL_INSTRUMENTED)
    GTEST_SKIP() << "a sanitizer build registers nothing with the desktop";
#endif
    const SystemDataFolder notInstalled(false);
    const QString home = DataHome();
    // What Tamsel wrote for another program path is replaced whole.
    QDir().mkpath(home + "/nemo/actions");
    test::WriteFileAt((home + "/nemo/actions/tamsel.nemo_action").toStdString(),
                      ExplorerVerbFiles("/old/tamsel")[3].contents);

    CMarrowbyDlg dialog;
    dialog.Create();

    const QString program = QCoreApplication::applicationFilePath();
    const std::pair<const char*, bool> files[] = {
        {"applications/tamsel-open-with.desktop", false},
        {"kio/servicemenus/tamsel.desktop", true},
        {"nautilus/scripts/Tamsel", true},
        {"nemo/actions/tamsel.nemo_action", false},
        {"applications/tamsel-list.desktop", false},
        {"kio/servicemenus/tamsel-list.desktop", true},
        {"nemo/actions/tamsel-list.nemo_action", false},
        {"applications/tamsel-make.desktop", false},
        {"kio/servicemenus/tamsel-make.desktop", true},
        {"nautilus/scripts/Make a checksum list with Tamsel", true},
        {"nemo/actions/tamsel-make.nemo_action", false},
    };
    for (const auto& [relative, executable] : files) {
        QFile file(home + "/" + relative);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(program)) << relative;
        EXPECT_EQ(file.permissions().testFlag(QFileDevice::ExeOwner), executable) << relative;
        // Nothing half-written is left beside it.
        for (const QString& name : QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files))
            EXPECT_TRUE(EntryNames().contains(name)) << name.toStdString();
    }
    // The user's MIME database now knows checksum lists by their names.
    const std::string globs = test::ReadFile((home + "/mime/globs2").toStdString());
    EXPECT_NE(globs.find("text/x-checksum-list:*sums\n"), std::string::npos);
    EXPECT_NE(globs.find("text/x-checksum-list:*.sha256\n"), std::string::npos);
}

// Entries the user edited, and a link put in an entry's place, survive the
// next start untouched, and so does the file the link points to.
TEST(ExplorerVerb, AStartKeepsTheUsersEditsAndNeverWritesThroughALink) {
#if defined(TAMSEL_INSTRUMENTED)
    GTEST_SKIP() << "a sanitizer build registers nothing with the desktop";
#endif
    const SystemDataFolder notInstalled(false);
    ASSERT_TRUE(RegisterExplorerVerb());
    const std::string home = DataHome().toStdString();
    const std::string entry = home + "/applications/tamsel-open-with.desktop";
    std::string edited = test::ReadFile(entry);
    edited.replace(edited.find("Name=Tamsel"), 11, "Name=Verify download");
    test::WriteFileAt(entry, edited);
    const std::string script = home + "/nautilus/scripts/Tamsel";
    const auto mine = test::WriteFile("mine.sh", "#!/bin/sh\nexec my-viewer \"$1\"\n");
    std::filesystem::remove(script);
    std::filesystem::create_symlink(mine, script);

    {
        CMarrowbyDlg dialog; // the next start
        dialog.Create();
    }
    EXPECT_EQ(test::ReadFile(entry), edited);
    EXPECT_TRUE(std::filesystem::is_symlink(script));
    EXPECT_EQ(test::ReadFile(mine), "#!/bin/sh\nexec my-viewer \"$1\"\n");

    // --unregister names what it keeps, and keeps it.
    const ProgramRun unregister = RunProgram({"--unregister"}, false);
    EXPECT_TRUE(unregister.out.contains("Kept " + QString::fromStdString(entry) +
                                        ": changed since Tamsel wrote it\n"));
    EXPECT_TRUE(unregister.out.contains("Kept " + QString::fromStdString(script) +
                                        ": changed since Tamsel wrote it\n"));
    EXPECT_EQ(test::ReadFile(entry), edited);
    EXPECT_EQ(test::ReadFile(mine), "#!/bin/sh\nexec my-viewer \"$1\"\n");
    std::filesystem::remove(entry);
    std::filesystem::remove(script);
}

TEST(ExplorerVerb, ScriptRunsTheProgramWithAPathThatNeedsQuoting) {
#if defined(TAMSEL_INSTRUMENTED)
    GTEST_SKIP() << "a sanitizer build registers nothing with the desktop";
#endif
    // The Nautilus script, run as the file manager runs it, hands over the
    // selected file as one argument, however odd its name.
    const SystemDataFolder notInstalled(false);
    ASSERT_TRUE(RegisterExplorerVerb());
    const QString script = DataHome() + "/nautilus/scripts/Tamsel";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // Point it at a stand-in that prints its arguments.
    text.replace("exec '" + QCoreApplication::applicationFilePath() + "'", "exec printf '[%s]'");
    const auto copy = test::WriteFile("script.sh", text.toStdString());
    QProcess shell;
    shell.start("/bin/sh", {QString::fromStdString(copy.string()), "/tmp/it's a \"file\" $(id)"});
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(shell.readAllStandardOutput(), "[--][/tmp/it's a \"file\" $(id)]");
}

TEST(ExplorerVerb, AnUnwritableDataFolderIsSilent) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/dev/null/data");
    EXPECT_FALSE(RegisterExplorerVerb());
    CMarrowbyDlg dialog;
    dialog.Create(); // opens all the same
    EXPECT_NE(dialog.GetDlgItem(1023), nullptr);
    qputenv("XDG_DATA_HOME", saved);
}

TEST(ExplorerVerb, AnInstalledTamselsEntriesReplaceTheUsersAndUnregisterRemovesThem) {
#if defined(TAMSEL_INSTRUMENTED)
    GTEST_SKIP() << "a sanitizer build registers nothing with the desktop";
#endif
    {
        const SystemDataFolder notInstalled(false);
        CMarrowbyDlg dialog;
        dialog.Create();
        EXPECT_EQ(UserEntriesPresent(), UserEntries());
    }
    {
        // Started with an installed Tamsel: its own earlier entries go, and
        // none is written.
        const SystemDataFolder installed(true);
        CMarrowbyDlg dialog;
        dialog.Create();
        EXPECT_EQ(UserEntriesPresent(), QStringList());
    }
    const SystemDataFolder notInstalled(false);
    ASSERT_TRUE(RegisterExplorerVerb());
    // An entry the user has edited since is theirs, even where only its
    // Exec line changed (to run a wrapper, say).
    const QString nemo = DataHome() + "/nemo/actions/tamsel.nemo_action";
    std::string edited = test::ReadFile(nemo.toStdString());
    edited.replace(edited.find("Exec=") + 5, 0, "/usr/local/bin/wrapper ");
    test::WriteFileAt(nemo.toStdString(), edited);
    const ProgramRun unregister = RunProgram({"--unregister"}, false);
    EXPECT_EQ(unregister.code, 0);
    QString expected;
    for (const QString& entry : UserEntries()) {
        if (entry != "nemo/actions/tamsel.nemo_action")
            expected += "Removed " + DataHome() + "/" + entry + "\n";
    }
    expected += "Kept " + nemo + ": changed since Tamsel wrote it\n";
    EXPECT_EQ(unregister.out, expected);
    EXPECT_EQ(UserEntriesPresent(), QStringList{"nemo/actions/tamsel.nemo_action"});
    EXPECT_EQ(test::ReadFile(nemo.toStdString()), edited);
    std::filesystem::remove(nemo.toStdString());
    EXPECT_EQ(RunProgram({"--unregister"}, false).out,
              "No file-manager entry of Tamsel's was found for this user.\n");
}

TEST(CommandLineFile, TheFileArgumentGoesIntoThePathBox) {
    SetStartupFile("/home/ann/Downloads/Setup File.ZIP");
    CMarrowbyDlg dialog;
    dialog.Create();
    EXPECT_EQ(dialog.findChild<CEditBox*>("IDC_FILE_PATH")->toPlainText(),
              "/home/ann/Downloads/Setup File.ZIP");
    SetStartupFile({});
}

TEST(Program, VersionHelpAndHeadlessVerify) {
    EXPECT_EQ(RunProgram({"--version"}).out, "Tamsel 6.0\n");
    const ProgramRun help = RunProgram({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--verify"));

    const auto file = QString::fromStdString(test::WriteFile("-dash.txt", "hello\n").string());
    const ProgramRun match =
        RunProgram({"--verify", "--", file, "F572D396FAE9206628714FB2CE00F72E94F2258F"});
    EXPECT_EQ(match.code, 0);
    EXPECT_TRUE(match.out.endsWith("Result: Successful => Both Hashes are Identical\n"));
    EXPECT_TRUE(match.err.isEmpty()); // no progress bar when standard error is no terminal

    EXPECT_EQ(RunProgram({"--verify", file, QString(32, '0')}).code, 1);
    const ProgramRun refused = RunProgram({"--verify", file, "123"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.startsWith("Input hash text is Invalid."));
    EXPECT_EQ(RunProgram({"--nonsense"}).code, 2);

    const ProgramRun noDisplay = RunProgram({file}, false);
    EXPECT_EQ(noDisplay.code, 1);
    EXPECT_TRUE(noDisplay.err.contains("xvfb-run"));
}

TEST(Program, TheWindowComesFromItsOwnLibrary) {
#if defined(TAMSEL_INSTRUMENTED)
    GTEST_SKIP() << "a sanitizer build registers nothing with the desktop, the sign looked for";
#endif
    // The window, once up, writes the user's file-manager entries: the sign
    // that the program found and started its window's library.
    const SystemDataFolder notInstalled(false);
    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.start(QStringLiteral(TAMSEL_BINARY), {"--", "/tmp/some file.iso"});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([] { return UserEntriesPresent() == UserEntries(); }, 30000))
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

TEST(Program, ChecksumListsAreCheckedWithoutADisplay) {
    const auto folder = test::TempDir();
    test::WriteFileAt(folder / "hello.txt", "hello\n");
    test::WriteFileAt(
        folder / "SHA256SUMS",
        "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  hello.txt\n");
    const QString list = QString::fromStdString((folder / "SHA256SUMS").string());
    const ProgramRun ok = RunProgram({"--check", list}, false);
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "hello.txt: OK\n");
    EXPECT_TRUE(ok.err.isEmpty()); // no progress line when standard error is no terminal

    const ProgramRun piped = RunProgram({"--check", "--", "-"}, false, "0123  hello.txt\n");
    EXPECT_EQ(piped.code, 1);
    EXPECT_EQ(piped.err, "tamsel: 'standard input': no properly formatted checksum lines found\n");
    EXPECT_EQ(RunProgram({"--status", list}, false).code, 2); // an option of --check alone
    EXPECT_TRUE(RunProgram({"--help"}).out.contains("--ignore-missing"));
}

} // namespace
} // namespace tamsel
