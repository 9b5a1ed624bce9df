#include "support/TestEnvironment.h"

namespace tamsel::test {
void PrepareApplication(int&, char**) {}
void FinishApplication() {}
} // namespace tamsel::test
