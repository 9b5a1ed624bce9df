// Memory for what a program keeps in bulk until it ends with it (the list
// window's rows): taken in large blocks, which the system may back with
// large pages, so that filling them costs a fault per block rather than per
// page. Nothing is given back before the resource itself goes.
#pragma once

#include <memory>
#include <memory_resource>

namespace tamsel {

// A resource handing out memory from blocks of at least 2 MiB, never giving
// any back until it is destroyed. Not for use from two threads at once.
std::unique_ptr<std::pmr::memory_resource> MakeBulkMemory();

} // namespace tamsel
