#include "support/TestEnvironment.h"

namespace tamsel::test {
void PrepareApplication(int&, char**) {}
} // namespace tamsel::test
