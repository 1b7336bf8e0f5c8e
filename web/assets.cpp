/*
 * Serves fixed web files and panel pictures from Qt resources. Each one is an Asset carrying its
 * content type, its body, a tag derived from a SHA-256 of the body, and the program file's time.
 * The constructor reads the fixed files eagerly. Find first looks for an exact path match, then
 * maps /pictures/NAME.png to Picture and /icons/SIDE/EXT.png to FileTypePicture; both check the
 * name, draw the PNG on the first request and keep it. The file-type cache is dropped whole once
 * it reaches kMaxCachedIcons entries.
 */
#include "web/assets.h"

#include "ui/imagelist.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace velkan::web {
namespace {

// Encodes into memory through a QBuffer, with no file involved.
QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray ResourceFile(const QString& path)
{
    QFile file(path);
    // Compiled into the program: a missing one is a broken build, not a request to answer.
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the program, so a missing resource stops start-up rather than leading to a
        // 404.
        qFatal("the resource %s is missing", qPrintable(path));
    }
    return file.readAll();
}

QDateTime ProgramTime()
{
    // The executable's modification time in UTC; when that cannot be read, the current time is
    // used instead.
    const QDateTime modified = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toUTC();
    const QDateTime time = modified.isValid() ? modified : QDateTime::currentDateTimeUtc();
    // HTTP dates have whole seconds.
    return time.addMSecs(-time.time().msec());
}

// Allows 1 to 16 characters, each a lowercase ASCII letter or digit: "mp3" passes, while "MP3",
// "tar.gz" and "" fail.
bool IsExtension(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 16) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

Assets::Assets() : m_built(ProgramTime())
{
    const auto add = [this](const char* path, const char* resource, const char* type) {
        m_files.insert(path, Made(type, ResourceFile(QString::fromLatin1(resource))));
    };
    add("/", ":/web/demo.html", "text/html; charset=utf-8");
    add("/velkanfilesearch.js", ":/web/velkanfilesearch.js", "text/javascript; charset=utf-8");
    add("/velkanfilesearch.d.ts", ":/web/velkanfilesearch.d.ts", "application/typescript; charset=utf-8");
    add("/font/VelkanGothic.ttf", ":/web/font/VelkanGothic.ttf", "font/ttf");
    add("/font/OFL.txt", ":/web/font/OFL.txt", "text/plain; charset=utf-8");
    add("/pictures/icon.png", ":/icons/velkanfilesearch.png", "image/png");
}

Asset Assets::Made(QByteArray contentType, QByteArray body) const
{
    // The digest is 32 bytes, which gives 43 Base64url characters; the first 22 are kept and
    // quoted, so equal bodies always get equal tags.
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return Asset{std::move(contentType), std::move(body), '"' + digest.first(22) + '"', m_built};
}

std::optional<Asset> Assets::Find(const QByteArray& path)
{
    if (const auto file = m_files.constFind(path); file != m_files.constEnd()) {
        // The exact match comes first, so "/pictures/icon.png" is served from the fixed files
        // before Picture would ever see "icon".
        return *file;
    }
    if (path.startsWith("/pictures/") && path.endsWith(".png")) {
        return Picture(path.sliced(10, path.size() - 14));
    }
    for (const int side : {16, 32}) {
        const QByteArray prefix = "/icons/" + QByteArray::number(side) + '/';
        if (path.startsWith(prefix) && path.endsWith(".png")) {
            // Only sides 16 and 32 are recognised. For "/icons/32/mp3.png" the prefix is 10
            // characters long, giving sliced(10, 3), which is "mp3".
            return FileTypePicture(side, path.sliced(prefix.size(), path.size() - prefix.size() - 4));
        }
    }
    return std::nullopt;
}

std::optional<Asset> Assets::Picture(const QByteArray& name)
{
    // Digits, optionally "@2x": never a path of the caller's making.
    const QByteArray number = name.endsWith("@2x") ? name.chopped(3) : name;
    if (number.isEmpty() || number.size() > 4 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    auto cached = m_pictures.constFind(name);
    if (cached == m_pictures.constEnd()) {
        QImage image(QStringLiteral(":/bitmaps/%1.bmp").arg(QString::fromLatin1(name)));
        if (image.isNull()) {
            // A failed load is not cached, so the same name is tried again on each request.
            return std::nullopt;
        }
        // As the panel draws them: the speed gauges opaque, the folder strip without the colour
        // of its first pixel, every other picture without magenta.
        if (number == "220") {
            // Picture 220 loses the colour of its bottom-left pixel, picture 213 stays as loaded,
            // and every other picture loses magenta (255, 0, 255).
            image = ui::WithColorTransparent(image, image.pixel(0, image.height() - 1));
        } else if (number != "213") {
            image = ui::WithColorTransparent(image, qRgb(255, 0, 255));
        }
        // Only pictures that load get stored, and the name check keeps the key set finite.
        cached = m_pictures.insert(name, Made("image/png", Png(image)));
    }
    return *cached;
}

std::optional<Asset> Assets::FileTypePicture(int side, const QByteArray& extension)
{
    // "_" is no extension: the picture of a file whose name has none.
    const bool none = extension == kNoExtension;
    if (!none && !IsExtension(extension)) {
        return std::nullopt;
    }
    const QByteArray key = QByteArray::number(side) + '/' + extension;
    auto cached = m_iconCache.constFind(key);
    if (cached == m_iconCache.constEnd()) {
        // When full, the whole cache is cleared rather than a single entry, which keeps it within
        // kMaxCachedIcons.
        if (m_iconCache.size() >= kMaxCachedIcons) {
            m_iconCache.clear();
        }
        if (m_icons.EntryCount() >= kMaxCachedIcons) {
            // The underlying IconCache is re-attached with no folder pictures once its entry count
            // reaches the same limit.
            m_icons.Attach(nullptr);
        }
        // ImageIndexFor is given a placeholder file name carrying only the requested extension, or
        // none at all.
        const std::string file = none ? std::string("x") : "x." + extension.toStdString();
        const int index = m_icons.ImageIndexFor(file);
        const ui::PicturePair* picture = m_icons.Images().Picture(index);
        if (picture == nullptr) {
            return std::nullopt;
        }
        // Side 16 uses the normal picture. Side 32 uses the doubled one when it exists and
        // otherwise falls back to the normal one, which the next step scales up.
        const QPixmap& pixmap = side == 16 || picture->Doubled().isNull() ? picture->Normal() : picture->Doubled();
        QImage image = pixmap.toImage();
        if (image.width() != side) {
            // Scaled only when the width differs, keeping the aspect ratio inside a side-by-side
            // square.
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        cached = m_iconCache.insert(key, Made("image/png", Png(image)));
    }
    return *cached;
}

} // namespace velkan::web
