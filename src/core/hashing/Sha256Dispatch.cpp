// The one place that decides which compression function the engine uses.
#include "core/hashing/Sha256.h"
#include "core/hashing/Sha256Internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tamsel {
namespace {

bool IsAvailable(Sha256Backend backend) {
    for (Sha256Backend available : Sha256AvailableBackends()) {
        if (available == backend)
            return true;
    }
    return false;
}

// A value in the environment that names no backend, or one that cannot run here, is passed over
// silently.
Sha256Backend BestBackend() {
    if (const char* wanted = std::getenv("TAMSEL_SHA256_BACKEND")) {
        for (Sha256Backend backend : {Sha256Backend::Portable, Sha256Backend::ShaNi}) {
            if (std::strcmp(wanted, Sha256BackendName(backend)) == 0 && IsAvailable(backend))
                return backend;
        }
    }
    // The list is never empty and has the portable backend first, so the last entry is the
    // fastest.
    return Sha256AvailableBackends().back();
}

struct Dispatch {
    std::atomic<Sha256Backend> backend{BestBackend()};
};

Dispatch& TheDispatch() {
    // Made on the first call, which is when the environment is read; later changes to the variable
    // have no effect. The language makes this safe when threads arrive together.
    static Dispatch dispatch;
    return dispatch;
}

} // namespace

Sha256TransformFn Sha256TransformFor(Sha256Backend backend) {
    switch (backend) {
#if defined(TAMSEL_HAVE_SHANI)
    case Sha256Backend::ShaNi:
        return Sha256TransformShaNi;
#endif
    default:
        return Sha256TransformPortable;
    }
}

void Sha256Transform(Sha256Context* context, const unsigned char* data, std::size_t blockCount) {
    // Update comes here with a count of zero whenever less than a whole block is left.
    if (blockCount == 0)
        return;
    context->transform(context->state, data, blockCount);
}

Sha256Backend Sha256ActiveBackend() {
    return TheDispatch().backend.load();
}

std::vector<Sha256Backend> Sha256AvailableBackends() {
    std::vector<Sha256Backend> backends{Sha256Backend::Portable};
#if defined(TAMSEL_HAVE_SHANI)
    if (Sha256CpuHasShaNi())
        backends.push_back(Sha256Backend::ShaNi);
#endif
    return backends;
}

bool Sha256SelectBackend(Sha256Backend backend) {
    if (!IsAvailable(backend))
        return false;
    // Only contexts begun after this use the new backend, as each one stores its function in
    // Sha256Init.
    TheDispatch().backend.store(backend);
    return true;
}

const char* Sha256BackendName(Sha256Backend backend) {
    return backend == Sha256Backend::ShaNi ? "sha-ni" : "portable";
}

} // namespace tamsel
