// The paths of the programs the viewer starts: the option tool, the tray notifier and the image preview program,
// beside the viewer's own file and named after it.
#pragma once

#include <string>

class FaxHistoryModule {
public:
    static std::u16string getFaxHistoryOptionSetterPath();
    static std::u16string getFaxStatusPath();
    static std::u16string getFaxPreviewPath();
    // The viewer's own path with its role part replaced by tail; empty when the path cannot be read or when the
    // viewer's file name is shorter than the part that is cut.
    static std::u16string getModulePath(const std::u16string &tail);
};
