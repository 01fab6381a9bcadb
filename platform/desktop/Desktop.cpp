/*
 * Keeps one process-wide record of the desktop backend and of the windows made before it exists. A
 * window joins when it is constructed and gets the backend if there is one; otherwise it is
 * queued. The first successful start loads the module, takes the queue and attaches the windows in
 * it, and stop ends the backend. One mutex guards the record, but it is released before windows
 * are attached or the backend is destroyed.
 */
#include "platform/desktop/Desktop.h"

#include "platform/ModuleFile.h"
#include "platform/SharedLibrary.h"
#include "platform/desktop/MessageWindow.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Used when setArguments was not called: the module still gets a null-terminated argv, and an argc
// that outlives the backend.
int defaultArgc = 1;
char defaultName[] = "vr500";
char *defaultArgv[] = {defaultName, nullptr};

struct State {
    std::mutex mutex;
    int *argc = &defaultArgc;
    char **argv = defaultArgv;
    // Ended by stop alone: the exit handlers would end it after Qt, loaded later, has taken its statics down.
    DesktopBackend *backend = nullptr;
    std::vector<MessageWindow *> waiting;
    std::string startError;
};

State &state() {
    // Built on first use, so a window constructed during another file's static initialisation
    // finds it ready.
    static State shared;
    return shared;
}

std::string moduleBesideProgram() {
    const auto program = moduleFileName(programModule());
    if (!program)
        return {};
    // Keeps the directory with its slash: "/opt/a/prog" gives "/opt/a/" plus the module name.
    // Without a slash rfind gives npos, npos + 1 wraps to 0, and the bare file name is left.
    return program->substr(0, program->rfind('/') + 1) + desktopModuleFileName;
}

DesktopBackend *loadBackend(int *argc, char **argv, std::string &error) {
    // Never unloaded: Qt keeps state that outlives its objects.
    static const SharedLibrary *const library = new SharedLibrary(moduleBesideProgram());
    const auto entry = reinterpret_cast<DesktopBackendEntry>(library->symbol(desktopBackendEntryName));
    DesktopBackend *backend = entry ? entry(argc, argv) : nullptr;
    if (!library->loaded())
        error = library->error();
    else if (!backend)
        error = entry ? "the desktop module made no backend" : "the desktop module has no entry point";
    return backend;
}

} // namespace

void Desktop::setArguments(int &argc, char **argv) {
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().argc = &argc;
    state().argv = argv;
}

DesktopBackend *Desktop::start() {
    std::vector<MessageWindow *> waiting;
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        if (state().backend)
            return state().backend;
        state().backend = loadBackend(state().argc, state().argv, state().startError);
        if (!state().backend)
            return nullptr;
        // Taken under the same lock that set the backend: a window joining later sees the backend
        // and is not queued, so none is attached twice.
        waiting.swap(state().waiting);
    }
    for (MessageWindow *window : waiting)
        window->attach(*state().backend);
    return state().backend;
}

std::string Desktop::startError() {
    const std::lock_guard<std::mutex> lock(state().mutex);
    return state().startError;
}

DesktopBackend *Desktop::backend() {
    const std::lock_guard<std::mutex> lock(state().mutex);
    return state().backend;
}

void Desktop::stop() {
    // Declared outside the locked block so that the backend's destructor runs with the mutex free;
    // it is not recursive.
    std::unique_ptr<DesktopBackend> ending;
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        ending.reset(std::exchange(state().backend, nullptr));
    }
}

DesktopBackend *Desktop::join(MessageWindow &window) {
    const std::lock_guard<std::mutex> lock(state().mutex);
    if (state().backend)
        return state().backend;
    state().waiting.push_back(&window);
    return nullptr;
}

void Desktop::remove(MessageWindow &window) {
    const std::lock_guard<std::mutex> lock(state().mutex);
    auto &waiting = state().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &window), waiting.end());
}

} // namespace platform
