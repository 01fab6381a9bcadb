// The viewer's help: finds the compiled help file of the user's language, unpacking it from the help archive beside
// the programs on first use, and shows a topic of it in the help window.
#pragma once

#include "platform/OwnedFile.h"

#include <functional>
#include <string>

class QWidget;

class Help {
public:
    // Shows "help file::/topic" over owner (or alone when owner is null); the program with windows sets it once.
    using HelpWindow = std::function<void(QWidget *owner, const std::u16string &fileAndTopic)>;
    static void setHelpWindow(HelpWindow window);

    Help();
    virtual ~Help();
    Help(const Help &) = delete;
    Help &operator=(const Help &) = delete;

    // True when a help file was found or unpacked and handed to the help window.
    bool showHelp(QWidget *owner, const std::u16string &printerName, const std::u16string &topic);
    // The help file of the language: from the printer's help folder, else from the user's own help folder, else
    // unpacked into the latter; empty when there is none.
    std::u16string getHelpFilePath(const std::u16string &printerName, const std::u16string &languageName);
    // Unpacks the language's help file from the help archive into folder (made the user's own when missing).
    std::u16string deployHelp(const std::u16string &folder, const std::u16string &languageName);
    // The printer's shared help folder, ending in "/"; empty when the printer cannot be opened.
    std::u16string getHelpDir(const std::u16string &printerName);
    // Writes the first entry of the archive whose name holds the language into folder; its path, or empty.
    std::u16string extractFile(const std::u16string &languageName, const std::u16string &archivePath,
                               const std::u16string &folder);

    // The help archive beside the programs: "vr500hlp.hlz" in the folder above the program's own.
    static std::u16string getArchivePath();
    // The user's own folder that help files are unpacked into, ending in "/"; empty when it cannot be had.
    static std::u16string getUserHelpDir();

private:
    std::u16string findInFolder(const std::u16string &folder, const std::u16string &languageName);
    static platform::FileTrust trustOf(const std::u16string &path);
};
