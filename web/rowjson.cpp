/*
 * Turns rows of a search::ResultTable into the JSON objects the page draws, converting the table's
 * CP949 texts to UTF-8 strings. WindowJson clamps the requested window to the table and calls
 * RowJson for each row inside it.
 */
#include "web/rowjson.h"

#include "search/compareresults.h"
#include "channel/cp949convert.h"
#include "search/extensionkey.h"
#include "search/resulttexts.h"

#include <algorithm>

namespace velkan::web {

QString Utf8Text(std::string_view cp949)
{
    return QString::fromStdString(cp949::ToUtf8(cp949));
}

namespace {

// The name the bridge serves a file's picture under: the extension without its dot, lower
// case, at most 16 bytes of [a-z0-9]; empty (the plain page) for anything else.
QString PictureExtension(std::string_view name)
{
    // The key's first byte is dropped, so a key ".PDF" leaves "PDF", which the loop lowers to
    // "pdf".
    std::string_view key = search::ExtensionKey(name);
    if (!key.empty()) {
        key.remove_prefix(1);
    }
    if (key.empty() || key.size() > 16) {
        return {};
    }
    QString text;
    for (const char c : key) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // Any byte other than an ASCII letter or digit, such as '-' or a byte of a CP949
        // character, rejects the whole extension.
        if (!((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))) {
            return {};
        }
        text += QLatin1Char(lower);
    }
    return text;
}

} // namespace

QJsonObject RowJson(const search::ResultTable& table, int row)
{
    const search::ResultRow& line = table.Row(row);
    QJsonArray cells;
    // Each column before SpeedColumn is sent as text; the speed itself is sent as its level.
    for (int column = 0; column < search::SpeedColumn; ++column) {
        cells.append(Utf8Text(table.CellText(row, column)));
    }
    QJsonObject json{{QStringLiteral("cells"), cells},
                     {QStringLiteral("speed"), search::SpeedLevel(line.record->speed)}};
    // A row carries either folderPicture or ext, never both.
    if (line.kind == search::ResultRow::Kind::Folder) {
        json.insert(QStringLiteral("folderPicture"), line.image);
    } else {
        json.insert(QStringLiteral("ext"), PictureExtension(search::FileNameOf(line.record->path())));
    }
    return json;
}

QJsonArray WindowJson(const search::ResultTable& table, int first, int count)
{
    QJsonArray rows;
    // Clamped to the table: with 30 rows, first 25 and count 10 give rows 25 to 29, and a first at
    // or past the end gives an empty array.
    const int end = std::min(table.RowCount(), first + count);
    for (int row = first; row < end; ++row) {
        rows.append(RowJson(table, row));
    }
    return rows;
}

} // namespace velkan::web
