/*
 * Formats and draws a one-line progress display that is rewritten in place. ProgressLine::Update
 * limits how often it draws, then passes the time since construction and the terminal's width to
 * FormatProgressLine, which fits name and figures into that width. The width last drawn is kept
 * between calls, so that a shorter line can blank out the rest of a longer one and Clear knows how
 * much to erase.
 */
#include "cli/ProgressLine.h"

#include <cinttypes>

#include "core/hashing/HashText.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tamsel {
namespace {

// The last count characters of a UTF-8 text.
std::string_view LastCharacters(std::string_view utf8, std::size_t count) {
    std::size_t characters = CharacterCount(utf8);
    // Drops a lead byte, then its continuation bytes (10xxxxxx), so no character is cut in half:
    // "éab" with a count of 2 loses both bytes of "é" and leaves "ab".
    while (characters > count && !utf8.empty()) {
        utf8.remove_prefix(1);
        while (!utf8.empty() && (static_cast<unsigned char>(utf8.front()) & 0xC0) == 0x80)
            utf8.remove_prefix(1);
        --characters;
    }
    return utf8;
}

} // namespace

std::string FormatBytes(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof(text), "%" PRIu64 " B", bytes);
        return text;
    }
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at the last unit, so larger values just grow in TiB. 1536 bytes divide once, before
    // the loop, and give "1.5 KiB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FormatProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                               double seconds, std::size_t width) {
    std::string figures = "  " + FormatBytes(done) + " of " + FormatBytes(total);
    // A nonzero done also keeps the rate above zero, as the time left is divided by it.
    if (seconds >= 0.25 && done > 0) {
        const double rate = static_cast<double>(done) / seconds;
        char text[64];
        std::snprintf(text, sizeof(text), "  %.0f MB/s", rate / 1e6);
        figures += text;
        // The subtraction is unsigned and would wrap if done exceeded total. With 4 GB to go at 50
        // MB/s, 80 seconds remain: "1:20 left".
        if (total > done) {
            const auto left = static_cast<std::uint64_t>(static_cast<double>(total - done) / rate);
            std::snprintf(text, sizeof(text), "  %" PRIu64 ":%02" PRIu64 " left", left / 60,
                          left % 60);
            figures += text;
        }
    }
    // Past this check at least five columns remain for the name, so room - 3 cannot wrap. The
    // figures are ASCII, so bytes count as columns.
    if (figures.size() + 4 >= width)
        return figures.substr(0, width);
    const std::size_t room = width - figures.size();
    std::string line;
    if (CharacterCount(name) <= room) {
        line = name;
    } else {
        line = "...";
        line += LastCharacters(name, room - 3);
    }
    // A name's control characters would move the cursor.
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return line + figures;
}

std::size_t TerminalWidth(std::FILE* stream) {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // Right is inclusive, hence the 1: columns 0 to 119 are 120 wide.
    if (GetConsoleScreenBufferInfo(handle, &info))
        return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

ProgressLine::ProgressLine(std::FILE* terminal)
    : m_terminal(terminal), m_started(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Update(std::string_view name, std::uint64_t done, std::uint64_t total) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    // Quick runs show nothing; longer ones are redrawn five times a second.
    if (now - m_started < milliseconds(300) || now - m_lastDrawn < milliseconds(200))
        return;
    m_lastDrawn = now;
    // One column is kept free: a line that fills the terminal would wrap.
    const std::string line =
        FormatProgressLine(name, done, total, duration<double>(now - m_started).count(),
                           TerminalWidth(m_terminal) - 1);
    const std::size_t columns = CharacterCount(line);
    std::fprintf(m_terminal, "\r%s", line.c_str());
    // The carriage return erases nothing: going from 60 columns to 52 takes 8 spaces.
    if (columns < m_drawnWidth)
        std::fprintf(m_terminal, "%*s", static_cast<int>(m_drawnWidth - columns), "");
    std::fflush(m_terminal);
    m_drawnWidth = columns;
}

void ProgressLine::Clear() {
    // Zero means nothing is drawn, so repeated calls, the destructor's included, write nothing.
    if (m_drawnWidth == 0)
        return;
    std::fprintf(m_terminal, "\r%*s\r", static_cast<int>(m_drawnWidth), "");
    std::fflush(m_terminal);
    m_drawnWidth = 0;
}

} // namespace tamsel
