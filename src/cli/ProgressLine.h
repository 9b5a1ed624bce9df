// The line a command shows on a terminal while it reads files: the name, the
// bytes read of all, the rate and the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tamsel {

// "ubuntu.iso  1.2 GiB of 4.7 GiB  812 MB/s  0:05 left", at most width
// characters; a long name is shortened at its front. The rate and time left
// are left out until a rate can be told.
std::string FormatProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                               double seconds, std::size_t width);

// "512 B", "12.3 KiB", "1.2 GiB".
std::string FormatBytes(std::uint64_t bytes);

// Draws the line on a terminal, redrawing it at most a few times a second,
// and clears it before other output.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(std::string_view name, std::uint64_t done, std::uint64_t total);
    void Clear();

private:
    std::FILE* m_terminal;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_lastDrawn;
    std::size_t m_drawnWidth = 0;
};

// Columns of the terminal behind stream, 80 when unknown.
std::size_t TerminalWidth(std::FILE* stream);

} // namespace tamsel
