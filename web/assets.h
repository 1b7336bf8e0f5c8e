#pragma once

#include "ui/iconcache.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <optional>

namespace velkan::web {

struct Asset {
    QByteArray contentType;
    QByteArray body;
    QByteArray etag; // quoted, from the body: equal bodies, equal tags
    QDateTime lastModified;
};

// What the bridge serves to any page: its demo page, the element's script and declarations, the panel's
// pictures as PNG (NAME.png and NAME@2x.png, transparent where the panel draws them so; the
// about box's icon.png), its fallback font and that font's licence, and file-type pictures by
// extension (/icons/16/EXT.png, /icons/32/EXT.png; EXT "_" for a name without one).
// None of it is private, and none of it changes while the bridge runs: each is read or drawn
// once and kept. Needs a QGuiApplication for the file-type pictures.
class Assets {
public:
    static constexpr int kMaxCachedIcons = 256;
    // The name under /icons/ of the picture for a file without an extension.
    static constexpr const char* kNoExtension = "_";

    Assets();

    [[nodiscard]] std::optional<Asset> Find(const QByteArray& path);

private:
    [[nodiscard]] Asset Made(QByteArray contentType, QByteArray body) const;
    [[nodiscard]] std::optional<Asset> Picture(const QByteArray& name);
    [[nodiscard]] std::optional<Asset> FileTypePicture(int side, const QByteArray& extension);

    // The program file's time: what is served changes only when the bridge is replaced.
    QDateTime m_built;
    ui::IconCache m_icons;
    QHash<QByteArray, Asset> m_files;     // "/velkanfilesearch.js"
    QHash<QByteArray, Asset> m_iconCache; // "16/mp3"
    QHash<QByteArray, Asset> m_pictures;  // "202@2x"
};

} // namespace velkan::web
