#include "gui/app/SignerWords.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/text/VisibleText.h"

namespace tamsel {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(ToValidUtf8(text));
}

// A list's name as the hint line gives it; a pasted list has none.
QString NameOf(const std::string& path) {
    if (path.empty())
        return QCoreApplication::translate("tamsel::CMarrowbyDlg", "the pasted list");
    return QFileInfo(FromUtf8(path)).fileName();
}

// A fingerprint in groups of four, five groups a line, as publishers print
// it to be compared (and as a message box shows it without breaking it).
QString FingerprintLines(const std::string& fingerprint) {
    QString grouped;
    for (std::size_t at = 0; at < fingerprint.size(); at += 4) {
        if (at != 0)
            grouped += at % 20 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        grouped += FromUtf8(fingerprint.substr(at, 4));
    }
    return grouped;
}

// Who signed, as short as the hint line needs: an OpenPGP key's name
// without its address, or the key id.
QString ShortSigner(const ListSignature& signature) {
    std::string name = VisibleText(signature.signer);
    if (const std::size_t address = name.find(" <"); address != std::string::npos && address > 0)
        name.erase(address);
    if (signature.tool == "Sigstore") {
        // An identity is a long URI or an address: its start names it
        // here (without the scheme every one of them has), the details
        // show it whole.
        constexpr std::size_t kShown = 26;
        name = signature.keyId.empty() ? "Sigstore key " + signature.fingerprint.substr(0, 16)
                                       : VisibleText(signature.keyId);
        if (name.starts_with("https://"))
            name.erase(0, 8);
        const QString shown = FromUtf8(name);
        if (shown.size() > static_cast<qsizetype>(kShown))
            return shown.left(static_cast<qsizetype>(kShown)) + QChar(0x2026);
        return shown;
    }
    if (name.empty() && signature.tool == "SSH") {
        // SHA256: and 43 characters would push the rest of the hint off
        // the line: its start names it here, the details show it whole.
        constexpr std::size_t kShown = 19;
        name = "SSH key " + signature.keyId.substr(0, kShown) +
               (signature.keyId.size() > kShown ? "\u2026" : "");
    }
    if (name.empty())
        name = signature.tool + " key " + signature.keyId;
    return FromUtf8(name);
}

} // namespace tamsel
