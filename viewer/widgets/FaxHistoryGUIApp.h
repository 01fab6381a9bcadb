// The viewer's application: tracing, one viewer per printer and user, the printer's history, the view model and
// the main window, shown before the event loop runs. A start that cannot go on ends silently, traced.
#pragma once

#include "common/NamedMutex.h"

#include <memory>
#include <string>

class MainFrame;

class FaxHistoryGUIApp {
public:
    // The name of the application, which the desktop shows and groups the windows by.
    static inline const char *applicationName = "FaxHistoryGUI";
    static inline const char *applicationUserModelId =
        "7233b75d-ffae-4f5b-b6ff-fefda123d30d.842b5234-cd8f-485a-aef4-cd3bca12d276.NoVersion";
    static inline const char16_t *viewerInstanceMutexName = u"ef843ed9-e65d-43a4-9338-dbc147ca98f3";

    FaxHistoryGUIApp();
    virtual ~FaxHistoryGUIApp();
    FaxHistoryGUIApp(const FaxHistoryGUIApp &) = delete;
    FaxHistoryGUIApp &operator=(const FaxHistoryGUIApp &) = delete;

    // Needs the application object made; true when the main window is shown and the event loop should run.
    bool InitInstance();
    // The program's exit code.
    int ExitInstance();
    // The main window once shown; it deletes itself when closed.
    MainFrame *mainWindow() const { return mainWindow_; }
    // Needs the application object: Qt's own texts in the language of the message catalog, where Qt has them.
    static void installQtTranslation();

private:
    void initMFC();
    bool isOwnder();
    MainFrame *createFrame();

    std::unique_ptr<NamedMutex> instanceMutex;
    MainFrame *mainWindow_ = nullptr;
};
