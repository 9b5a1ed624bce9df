// Shell-style wildcards, as OpenSSH matches principals and namespaces and as
// the publisher table names files: '*' any run of characters, '?' any one,
// every other character itself, letter case counting. Plain functions.
#pragma once

#include <string_view>

namespace tamsel {

bool MatchesWildcard(std::string_view text, std::string_view pattern);

} // namespace tamsel
