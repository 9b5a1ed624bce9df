#include "core/process/Process.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tamsel {
namespace {

// The child's inputs start here, after standard input, output and error.
constexpr int kFirstChildFile = 3;
// The parent's copies live above every number a child's input takes, so
// that no copy stands where another input is to go.
constexpr int kParentFloor = 64;

class OwnedFile {
public:
    explicit OwnedFile(int fd = -1) : m_fd(fd) {}
    ~OwnedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OwnedFile(OwnedFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    OwnedFile& operator=(OwnedFile&&) = delete;
    OwnedFile(const OwnedFile&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// A file in memory holding bytes, read from its start by whoever opens it.
OwnedFile MemoryFile(std::string_view bytes) {
    const int made = ::memfd_create("tamsel-input", MFD_CLOEXEC);
    if (made < 0)
        return OwnedFile();
    OwnedFile raw(made);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(raw.Get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return OwnedFile();
        done += static_cast<std::size_t>(wrote);
    }
    return OwnedFile(::fcntl(raw.Get(), F_DUPFD_CLOEXEC, kParentFloor));
}

// Starts program (looked for on PATH) with arguments and the file actions
// given, which are destroyed here; 0, or the error that stopped it.
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          posix_spawn_file_actions_t& actions, pid_t& child) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseUtf8Console() {}

std::string ProgramPath() {
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ProgramBeside(std::string_view name) {
    const std::string path = ProgramPath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string()
                                      : path.substr(0, slash + 1) + std::string(name);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // A program that is not there, or cannot be run, fails the spawn itself.
    if (Spawn(program, arguments, actions, child) != 0)
        return false;
    // Its end is collected, whenever it comes, so that it leaves no zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    pid_t child = 0;
    if (Spawn(program, arguments, actions, child) != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Ended by a signal: 128 and its number, as a shell says it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string InputName(std::size_t index) {
    return "/dev/fd/" + std::to_string(kFirstChildFile + index);
}

std::string OutputName(const ProgramFiles& files) {
    return InputName(files.inputs.size());
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramFiles& files, std::string* written) {
    ProgramRun run;
    std::vector<OwnedFile> inputs;
    for (std::string_view bytes : files.inputs) {
        inputs.push_back(MemoryFile(bytes));
        if (inputs.back().Get() < 0)
            return run;
    }
    if (files.output) {
        inputs.push_back(MemoryFile({}));
        if (inputs.back().Get() < 0)
            return run;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return run;
    OwnedFile readEnd(pipe[0]);
    OwnedFile writeEnd(pipe[1]);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return run;
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    if (files.errorsToo)
        ::posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDERR_FILENO);
    else
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ::posix_spawn_file_actions_adddup2(&actions, inputs[i].Get(),
                                           kFirstChildFile + static_cast<int>(i));
    pid_t child = 0;
    if (Spawn(program, arguments, actions, child) != 0)
        return run;
    { OwnedFile closed(std::move(writeEnd)); } // the child holds the only writer now
    run.output = ReadAll(readEnd.Get());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (written != nullptr && files.output) {
        const int fd = inputs.back().Get();
        *written = ::lseek(fd, 0, SEEK_SET) == 0 ? ReadAll(fd) : std::string();
    }
    return run;
}

} // namespace tamsel
