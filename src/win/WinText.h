// Texts crossing to the Windows API: UTF-8 inside the program, UTF-16 in
// every W call.
#pragma once

#include <string>
#include <string_view>

namespace tamsel::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace tamsel::win
