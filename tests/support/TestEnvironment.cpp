#include "support/TestEnvironment.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamsel::test {
namespace {
std::filesystem::path g_home;
}

void IsolateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamsel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary home");
    g_home = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},   {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "run"},     {"TMPDIR", "tmp"}};
    setenv("HOME", g_home.c_str(), 1);
    for (const auto& [variable, folder] : folders) {
        const auto path = g_home / folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(variable, path.c_str(), 1);
    }
}

void RemoveIsolatedHome() {
    std::error_code ignored;
    if (!g_home.empty())
        std::filesystem::remove_all(g_home, ignored);
}

std::filesystem::path TempDir() {
    static std::atomic<int> counter{0};
    const auto path = g_home / "tmp" / ("case-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
    return path;
}

std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    const auto path = TempDir() / name;
    WriteFileAt(path, bytes);
    return path;
}

void WriteFileAt(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::filesystem::path WriteDeepFile(std::size_t length, const std::string& bytes) {
    auto folder = TempDir();
    while (folder.string().size() + 61 + 1 < length)
        folder /= std::string(60, 'd');
    std::filesystem::create_directories(folder);
    const auto path = folder / std::string(length - folder.string().size() - 1, 'f');
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

int RunArgv(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started =
        posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunCommand(const std::string& commandLine) {
    std::string output;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    pclose(pipe);
    return output;
}

FileSizeLimit::FileSizeLimit(std::uint64_t limit) {
    // Past the limit a write fails with EFBIG instead of killing the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    m_oldSoft = current.rlim_cur;
    current.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = static_cast<rlim_t>(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace tamsel::test
