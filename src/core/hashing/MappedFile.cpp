/*
 * Turns a SIGBUS on a thread with a guard set into a jump back to that guard, and hands any other
 * to the handler found at installation or to the default action.
 */
#include "core/hashing/MappedFile.h"

#ifndef _WIN32
#include <csignal>
#include <mutex>

namespace tamsel::mapped {
namespace {

struct sigaction g_previous;

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = ThreadGuard(); guard != nullptr)
        siglongjmp(*guard, 1);
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

sigjmp_buf*& ThreadGuard() {
    thread_local sigjmp_buf* guard = nullptr;
    return guard;
}

void CatchBusErrors() {
    static std::once_flag once;
    // Installing twice would save OnBusError itself as g_previous, and an unguarded SIGBUS would
    // then call it without end.
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace tamsel::mapped
#endif
