#include "platform/gui/QtTranslation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace platform {

QTranslator *installQtTranslation(const std::string &locale) {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || locale.empty())
        return nullptr;
    // Only the locale's own file: QTranslator would fall back to shorter names, and a language Qt has no file for is
    // not given a neighbour's.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                         QString::fromStdString(locale) + QStringLiteral(".qm");
    auto translator = std::make_unique<QTranslator>(application);
    if (!QFileInfo(file).isFile() || !translator->load(file))
        return nullptr;
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator.release();
}

} // namespace platform
