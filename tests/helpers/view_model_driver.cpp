// Runs the viewer's view model in a process of its own, installed under the viewer's name beside the programs it
// starts. Arguments: "paths"; "paths-after FILE" (the same once FILE exists, for a program file replaced meanwhile);
// or a printer name and "load" (prints the shown track ids, one a line) or "preview TRACKID" (selects that job's row
// and opens its image).
#include "common/ModulePath.h"
#include "common/StringUtility.h"
#include "source/FaxHistoryFactory.h"
#include "viewer/FaxHistoryModule.h"
#include "viewer/FaxHistoryViewData.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

void printLine(const std::u16string &text) {
    std::printf("%s\n", toUtf8(text).c_str());
}

int printPaths() {
    const platform::ModuleHandle program = platform::programModule();
    printLine(getModuleFileName(program));
    printLine(getModuleFilePath(program));
    printLine(getModuleName(program));
    printLine(getSiblingFilePath(program, u"hlp", u"hlz", false));
    printLine(getSiblingFilePath(program, u"hlp", u"hlz", true));
    printLine(FaxHistoryModule::getFaxHistoryOptionSetterPath());
    printLine(FaxHistoryModule::getFaxStatusPath());
    printLine(FaxHistoryModule::getFaxPreviewPath());
    return 0;
}

int printPathsAfter(const std::string &file) {
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(file); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return printPaths();
}

int preview(FaxHistoryViewData &view, const std::string &trackid) {
    const auto &rows = view.getHistory();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto found = rows[i].get().find(u"trackid");
        if (found != rows[i].get().end() && toUtf8(found->second) == trackid) {
            view.setSelectedRow(static_cast<int32_t>(i));
            view.showPreview();
            return 0;
        }
    }
    return 4;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "paths")
        return printPaths();
    if (argc == 3 && std::string(argv[1]) == "paths-after")
        return printPathsAfter(argv[2]);
    if (argc < 3)
        return 2;
    std::shared_ptr<FaxHistory> history = FaxHistoryFactory::create(argv[1]);
    if (!history)
        return 3;
    FaxHistoryViewData view(argv[1], history);
    const std::string command = argv[2];
    if (command == "preview" && argc == 4)
        return preview(view, argv[3]);
    if (command != "load")
        return 2;
    for (const DisplayRow &row : view.getHistory()) {
        const auto found = row.find(u"trackid");
        printLine(found == row.end() ? u"" : found->second);
    }
    return 0;
}
