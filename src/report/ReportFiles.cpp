/*
 * Writes a report to disk and words the message for a failure. WriteReportFile opens the target
 * first, then builds the bytes; for HTML it also stores the banner from the resources at
 * BannerPath and puts that path into the page. The result tells a file that could not be opened
 * from one that could not be filled, and ReportFailureMessage turns that difference into text.
 */
#include "report/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/Resources.h"
#include "platform/Platform.h"

namespace tamsel {
namespace {

QByteArray BannerDib() {
    EnsureResources();
    QFile resource(QStringLiteral(":/images/banner.dib"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

} // namespace

// Creates the folder as well on systems other than Windows, so the banner can be saved right after
// the call.
QString BannerPath() {
#if defined(Q_OS_WIN)
    const QString folder = QDir::tempPath();
#else
    // Not the shared temporary folder: there another user could plant a link
    // under the banner's well-known name.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/tamsel";
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
#endif
    return folder + QLatin1Char('/') + QString::fromStdString(BannerFileName());
}

ReportWrite WriteReportFile(const QString& path, ReportKind kind, const ReportValues& values) {
    QFile file(path);
    // Opened before the banner is touched, so a bad path leaves nothing behind. Truncate empties
    // an existing report at once; a later failure does not bring its old content back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ReportWrite::NotCreated;
    std::string bytes;
    if (kind == ReportKind::Html) {
        const QString banner = BannerPath();
        const QByteArray dib = BannerDib();
        // Whatever becomes of the banner, the page is written; a missing
        // picture only shows as such.
        SaveBannerBitmap(platform::ToSystemPath(banner),
                         std::string_view(dib.constData(), dib.size()));
        bytes = BuildHtmlReport(values, banner.toStdString());
    } else {
        bytes = BuildTextReport(values);
    }
    // A short count or -1 means failure. Since QFile buffers, a full disk may show only at the
    // flush.
    const bool written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                         static_cast<qint64>(bytes.size());
    const bool flushed = file.flush();
    file.close();
    // The error is read after close(), so that a failure in closing counts too.
    return written && flushed && file.error() == QFileDevice::NoError ? ReportWrite::Written
                                                                      : ReportWrite::NotWritten;
}

// Meant for failures only: any result but NotWritten, Written included, gets the message about
// creating the file.
QString ReportFailureMessage(ReportKind kind, ReportWrite result) {
    if (result == ReportWrite::NotWritten)
        return QStringLiteral("Failed to write the hash result into the file.\nMake sure there "
                              "is enough free space where you save it.");
    return kind == ReportKind::Html
               ? QStringLiteral("Failed to create file for saving the hash result.\nMake sure you "
                                "have specified valid output file path.")
               : QStringLiteral("Failed to create file for saving the Hash comparison result.\n"
                                "Make sure you have specified valid file path.");
}

} // namespace tamsel
