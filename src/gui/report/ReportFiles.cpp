/*
 * Fetches the banner's bytes from the program's resources, works out where the picture is kept,
 * and passes both to WriteReportFile for an HTML report; a text report gets an empty path and no
 * bytes.
 */
#include "gui/report/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "gui/app/Resources.h"
#include "gui/platform/Platform.h"

namespace tamsel {
namespace {

QByteArray BannerDib() {
    EnsureResources();
    QFile resource(QStringLiteral(":/images/banner.dib"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

} // namespace

std::string BannerPath() {
#if defined(Q_OS_WIN)
    const QString folder = QDir::tempPath();
#else
    // Not the shared temporary folder: there another user could plant a link
    // under the banner's well-known name.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/tamsel";
    // mkpath also succeeds for a folder that already exists, so the owner-only permissions are set
    // again on every call.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
#endif
    return platform::ToSystemPath(folder + QLatin1Char('/')) + BannerFileName();
}

ReportWrite WriteReportWithBanner(const std::string& path, ReportKind kind,
                                  const ReportValues& values) {
    // Held in a local because the string_view passed below points into its bytes and must stay
    // valid for the whole call.
    const QByteArray dib = kind == ReportKind::Html ? BannerDib() : QByteArray();
    return WriteReportFile(path, kind, values, kind == ReportKind::Html ? BannerPath() : "",
                           std::string_view(dib.constData(), static_cast<std::size_t>(dib.size())));
}

} // namespace tamsel
