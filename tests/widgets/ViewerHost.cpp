/*
 * A small main window that hosts the search box above the job list and plays the part of the
 * viewer's window. Typing filters the shared view model and refreshes the list, while command
 * events are recorded instead of carried out, so a test can read afterwards what was asked for.
 */
#include "tests/widgets/ViewerHost.h"

#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/EditBox.h"
#include "viewer/widgets/JobListView.h"

#include <QMenuBar>
#include <QVBoxLayout>

ViewerHost::ViewerHost(std::shared_ptr<FaxHistoryViewData> viewData) : viewData(viewData) {
    menuBar()->addMenu(QStringLiteral("Log"))->addAction(QStringLiteral("Exit"));
    documentMenu = menuBar()->addMenu(QStringLiteral("Document"));
    documentMenu->addAction(QStringLiteral("Detailed Information"));
    documentMenu->addAction(QStringLiteral("Sent Image"));
    auto *client = new QWidget;
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    searchBox = new EditBox;
    list = new JobListView(viewData);
    column->addWidget(searchBox);
    column->addWidget(list);
    setCentralWidget(client);
    // As the main window filters on every change of the search text.
    connect(searchBox, &EditBox::textChanged, this, [this](const QString &text) {
        // The filter has to be set first, since the list is refreshed from the view model.
        this->viewData->setFilterText(text.toStdU16String());
        list->updateView();
    });
    resize(900, 400);
}

bool ViewerHost::event(QEvent *event) {
    if (event->type() != CommandEvent::eventType)
        return QMainWindow::event(event);
    const int id = static_cast<CommandEvent *>(event)->id;
    commands.push_back(id);
    // The current job is noted at the moment of the command, so a later change of selection does
    // not alter the record.
    if (id == CommandEvent::detailCommand)
        detailJobs.push_back(viewData->getCurrentJobInfo());
    return true;
}
