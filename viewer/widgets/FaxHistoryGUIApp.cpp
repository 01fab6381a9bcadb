#include "viewer/widgets/FaxHistoryGUIApp.h"

#include "catalog/LanguageLocale.h"
#include "catalog/MessageCatalog.h"
#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "common/TraceScope.h"
#include "platform/gui/QtTranslation.h"
#include "platform/help/HtmlHelp.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryFactory.h"
#include "source/FaxUserCheck.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/widgets/MainFrame.h"

#include <QApplication>

FaxHistoryGUIApp::FaxHistoryGUIApp() {
    // The desktop groups a program's windows by its desktop file name and window class.
    QApplication::setApplicationName(applicationName);
    QGuiApplication::setDesktopFileName(applicationUserModelId);
}

FaxHistoryGUIApp::~FaxHistoryGUIApp() = default;

bool FaxHistoryGUIApp::InitInstance() {
    registerTraceProvider();
    TRACE_FUNCTION("FaxHistoryGUIApp::InitInstance");
    try {
        initMFC();
        if (!mayUseSharedPlaces("FaxHistoryGUIApp::InitInstance"))
            return false;
        if (!isOwnder())
            return false;
        MainFrame *frame = createFrame();
        if (!frame)
            return false;
        if (!frame->create()) {
            TRACE_ERROR_IN("FaxHistoryGUIApp::InitInstance", "The main window cannot be created.");
            delete frame;
            return false;
        }
        // The help window, or a dialog left open, does not keep the program alive without its main window.
        QObject::connect(frame, &QObject::destroyed, qApp, &QCoreApplication::quit);
        frame->show();
        mainWindow_ = frame;
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryGUIApp::InitInstance");
        return false;
    }
}

int FaxHistoryGUIApp::ExitInstance() {
    unregisterTraceProvider();
    return 0;
}

void FaxHistoryGUIApp::initMFC() {
    TRACE_FUNCTION("FaxHistoryGUIApp::initMFC");
    Help::setHelpWindow(platform::htmlHelpDisplayTopic);
    installQtTranslation();
}

void FaxHistoryGUIApp::installQtTranslation() {
    TRACE_FUNCTION("FaxHistoryGUIApp::installQtTranslation");
    // Qt's own texts (a question's Yes and No, the folder picker) in the language the catalog chose.
    const std::string locale = localeOfLanguage(getCurrentLanguageName());
    if (!platform::installQtTranslation(locale))
        TRACE_INFO_FORMAT("FaxHistoryGUIApp::installQtTranslation",
                          "Qt has no translation for \"%s\": its own texts stay English.", locale.c_str());
}

bool FaxHistoryGUIApp::isOwnder() {
    TRACE_FUNCTION("FaxHistoryGUIApp::isOwnder");
    const std::string document = CommandLine::getJson(u"");
    if (document.empty()) {
        TRACE_ERROR_IN("FaxHistoryGUIApp::isOwnder", "No command document.");
        return false;
    }
    const std::string printer = CommandLine::getPrinter(document);
    if (printer.empty()) {
        TRACE_ERROR_IN("FaxHistoryGUIApp::isOwnder", "No printer name in the command document.");
        return false;
    }
    const std::u16string user = SystemInfo().getUserName(false);
    if (user.empty()) {
        TRACE_ERROR_IN("FaxHistoryGUIApp::isOwnder", "No user name.");
        return false;
    }
    instanceMutex.reset();
    // The user's own namespace: no other user can hold the name first, and any printer name makes a valid one.
    instanceMutex =
        std::make_unique<NamedMutex>(viewerInstanceMutexName + fromUtf8(printer) + user, NamedMutex::Scope::User);
    if (!instanceMutex->isCreated()) {
        TRACE_INFO_IN("FaxHistoryGUIApp::isOwnder", "Another viewer runs for this printer and user.");
        return false;
    }
    return true;
}

MainFrame *FaxHistoryGUIApp::createFrame() {
    TRACE_FUNCTION("FaxHistoryGUIApp::createFrame");
    const std::string document = CommandLine::getJson(u"");
    const std::string printer = document.empty() ? std::string() : CommandLine::getPrinter(document);
    if (printer.empty())
        return nullptr;
    std::shared_ptr<FaxHistory> history = FaxHistoryFactory::create(printer);
    if (!history) {
        TRACE_ERROR_IN("FaxHistoryGUIApp::createFrame", "The printer's history cannot be opened.");
        return nullptr;
    }
    auto viewData = std::make_shared<FaxHistoryViewData>(printer, std::move(history));
    return new MainFrame(std::move(viewData));
}
