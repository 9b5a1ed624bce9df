// The one place that decides which compression function the engine uses.
#include "core/hashing/Sha256.h"

#include <atomic>

namespace tamsel {
namespace {

Sha256TransformFn TransformFor(Sha256Backend backend) {
    switch (backend) {
#if defined(TAMSEL_HAVE_SHANI)
    case Sha256Backend::ShaNi:
        return Sha256TransformShaNi;
#endif
    default:
        return Sha256TransformPortable;
    }
}

Sha256Backend BestBackend() {
#if defined(TAMSEL_HAVE_SHANI)
    if (Sha256CpuHasShaNi())
        return Sha256Backend::ShaNi;
#endif
    return Sha256Backend::Portable;
}

struct Dispatch {
    std::atomic<Sha256Backend> backend{BestBackend()};
    std::atomic<Sha256TransformFn> transform{TransformFor(backend.load())};
};

Dispatch& TheDispatch() {
    static Dispatch dispatch;
    return dispatch;
}

} // namespace

void Sha256Transform(Sha256Context* context, const unsigned char* data, std::size_t blockCount) {
    if (blockCount == 0)
        return;
    TheDispatch().transform.load(std::memory_order_relaxed)(context->state, data, blockCount);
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
    for (Sha256Backend available : Sha256AvailableBackends()) {
        if (available == backend) {
            TheDispatch().backend.store(backend);
            TheDispatch().transform.store(TransformFor(backend));
            return true;
        }
    }
    return false;
}

const char* Sha256BackendName(Sha256Backend backend) {
    return backend == Sha256Backend::ShaNi ? "sha-ni" : "portable";
}

} // namespace tamsel
