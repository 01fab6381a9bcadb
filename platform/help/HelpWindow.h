// Stands in for the HTML Help viewer's window: one topic of a compiled help file at a time, with the links,
// style sheets and images inside the same file; links that leave the file are not followed.
#pragma once

#include "platform/help/ChmFile.h"

#include <QTextBrowser>
#include <memory>
#include <string>

namespace platform {

class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *owner = nullptr);
    ~HelpWindow() override;

    // Shows topic ("/folder/page.htm") of the help file at path; false when the file or the topic cannot be read.
    bool showTopic(const std::string &path, const std::string &topic);
    // The help file's name of an object shown in this window ("chm:/folder/page.htm" -> "/folder/page.htm").
    static std::string objectPathOf(const QUrl &url);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void follow(const QUrl &link);

    std::unique_ptr<ChmFile> file_;
};

} // namespace platform
