#include "viewer/FaxHistoryModule.h"

#include "common/ModulePath.h"
#include "common/TraceScope.h"

namespace {

// Programs carry their role names wherever they are installed: no driver store here, and no other tails.
constexpr std::u16string_view optionSetterTail = u"zkc";
constexpr std::u16string_view statusTail = u"zkn";
constexpr std::u16string_view previewTail = u"zkw";

} // namespace

std::u16string FaxHistoryModule::getFaxHistoryOptionSetterPath() {
    TRACE_FUNCTION("FaxHistoryModule::getFaxHistoryOptionSetterPath");
    return getModulePath(std::u16string(optionSetterTail));
}

std::u16string FaxHistoryModule::getFaxStatusPath() {
    TRACE_FUNCTION("FaxHistoryModule::getFaxStatusPath");
    return getModulePath(std::u16string(statusTail));
}

std::u16string FaxHistoryModule::getFaxPreviewPath() {
    TRACE_FUNCTION("FaxHistoryModule::getFaxPreviewPath");
    return getModulePath(std::u16string(previewTail));
}

std::u16string FaxHistoryModule::getModulePath(const std::u16string &tail) {
    TRACE_FUNCTION("FaxHistoryModule::getModulePath");
    const std::u16string path = getModuleFileName(platform::programModule());
    // A cut longer than the file name would reach into the folder and name a program somewhere else.
    if (path.empty() || getModuleName(platform::programModule()).size() < tail.size())
        return {};
    return path.substr(0, path.size() - tail.size()) + tail;
}
