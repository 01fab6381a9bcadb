// Stands in for the system's own translation of the standard buttons and dialogs (a question's Yes and No, the
// folder picker): Qt's base translation for a locale, from Qt's translations folder.
#pragma once

#include <string>

class QTranslator;

namespace platform {

// Installs qtbase_<locale>.qm ("ja", "pt_BR") into the application object, which owns it; null when there is no
// application object or Qt has no such translation (its texts then stay English).
QTranslator *installQtTranslation(const std::string &locale);

} // namespace platform
