#include "notifier/EscapeName.h"

std::u16string escapeName(const std::u16string &name) {
    static const char hex[] = "0123456789ABCDEF";
    std::u16string escaped;
    escaped.reserve(name.size());
    for (char16_t c : name) {
        switch (c) {
        case u'\t':
        case u'"':
        case u'*':
        case u'/':
        case u':':
        case u'<':
        case u'>':
        case u'?':
        case u'\\':
        case u'|':
            escaped += u'_';
            escaped += static_cast<char16_t>(hex[c >> 4]);
            escaped += static_cast<char16_t>(hex[c & 15]);
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
