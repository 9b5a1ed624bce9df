// The checksum line readers (GNU and BSD lines, SFV lines) and the hash
// box's paste rule: any bytes give a line that is either improperly
// formatted or holds a hash of its kind's length, all hexadecimal; a name,
// when there is one, is part of the text or its unescaping (an SFV name
// holds no NUL); the hash the box takes is one of the dialog's kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "core/checksum/ChecksumLine.h"

namespace {

bool AllHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

void CheckLine(const tamsel::ChecksumLine& line, const std::string& text) {
    if (!line.Valid())
        return;
    FUZZ_CHECK(AllHex(line.hash));
    FUZZ_CHECK(line.hash.size() == tamsel::InfoFor(line.kind).hexLength);
    if (line.fileName)
        FUZZ_CHECK(!line.fileName->empty() && line.fileName->size() <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tamsel::ChecksumListReader reader;
    tamsel::ChecksumListReader sfv = tamsel::ChecksumListReader::ForList("CHECKSUMS.sfv");
    for (std::string_view line : tamsel::SplitLines(text)) {
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        if (const auto parsed = reader.Read(line))
            CheckLine(*parsed, text);
        if (const auto parsed = sfv.Read(line)) {
            CheckLine(*parsed, text);
            if (parsed->Valid() && parsed->fileName && !parsed->statedKind)
                FUZZ_CHECK(parsed->kind == tamsel::Algorithm::CRC32 &&
                           parsed->fileName->find('\0') == std::string::npos);
        }
    }
    // A dropped SFV list, as the hash box reads it.
    const tamsel::PastedHash fromSfv =
        tamsel::HashFromPastedText(text, "/d/hello.txt", "/d", "/d/CHECKSUMS.sfv");
    FUZZ_CHECK(fromSfv.kind != tamsel::PastedHash::Kind::Hash ||
               tamsel::ClassifyHash(fromSfv.hash).has_value());
    CheckLine(tamsel::ParsePastedLine(text), text);

    const tamsel::PastedHash pasted = tamsel::HashFromPastedText(text, "hello.txt");
    if (pasted.kind == tamsel::PastedHash::Kind::Hash) {
        const auto method = tamsel::ClassifyHash(pasted.hash);
        FUZZ_CHECK(method.has_value());
    } else {
        FUZZ_CHECK(pasted.hash.empty());
    }
    return 0;
}
