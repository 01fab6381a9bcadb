// Stands in for HtmlHelpW(owner, "file::/topic", HH_DISPLAY_TOPIC, 0): one help window per process, reused for the
// next request and raised; shown over owner when one is given. It never keeps the program alive and goes with it.
#pragma once

#include <QWidget>
#include <string>

namespace platform {

// The help window showing the topic, or null when the file or the topic cannot be read.
QWidget *htmlHelpDisplayTopic(QWidget *owner, const std::u16string &fileAndTopic);
// The one help window of the process, or null when none is open.
QWidget *currentHelpWindow();

} // namespace platform
