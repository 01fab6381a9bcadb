/*
 * Looks up a key's text and converts it for Qt.
 */
#include "viewer/widgets/CatalogText.h"

#include "catalog/MessageCatalog.h"

QString catalogText(std::u16string_view key) {
    return QString::fromStdU16String(getMessage(getCurrentMessageTable(), key));
}
