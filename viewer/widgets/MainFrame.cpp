#include "viewer/widgets/MainFrame.h"

#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "common/TraceScope.h"
#include "viewer/DPI.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/MainFrameLayout.h"
#include "viewer/widgets/CatalogText.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/Confirmation.h"
#include "viewer/widgets/EditBox.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/FaxHistorySettingsDialog.h"
#include "viewer/widgets/JobListView.h"
#include "viewer/widgets/StaticText.h"
#include "viewer/widgets/WaitCursor.h"
#include "viewer/widgets/WindowSizing.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

const QColor backgroundColor{237, 241, 244};

struct MenuItem {
    int command; // 0: a separator
    std::u16string_view key;
};

constexpr std::array<MenuItem, 5> logItems{{{MainFrame::optionCommand, u"menu_log_settings"},
                                            {MainFrame::deleteHistoryCommand, u"menu_log_delete"},
                                            {MainFrame::backupHistoryCommand, u"menu_log_export"},
                                            {0, u"separator"},
                                            {MainFrame::exitCommand, u"menu_log_exit"}}};
// The first four of the Log items are for administrators only.
constexpr size_t administratorLogItems = 4;

// The folder picker's column headings and side bar are sized in pixels as at 96 dpi in English: each is widened to
// what its texts need.
void widenToTheirTexts(QFileDialog &picker) {
    for (QHeaderView *header : picker.findChildren<QHeaderView *>())
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
    auto *sidebar = picker.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = picker.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!sidebar || !splitter || splitter->count() != 2)
        return;
    QList<int> sizes = splitter->sizes();
    const int needed = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                       sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sidebar);
    if (sizes.size() == 2 && sizes[0] < needed) {
        sizes[1] = std::max(0, sizes[1] - (needed - sizes[0]));
        sizes[0] = needed;
        splitter->setSizes(sizes);
    }
}

} // namespace

MainFrame::MainFrame(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    // A caption, a sizing border and a close button; no minimize or maximize button.
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      viewData(std::move(viewData)), jobListView(nullptr) {
    TRACE_FUNCTION("MainFrame::MainFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("FaxHistoryGUI"));
}

MainFrame::~MainFrame() {
    TRACE_FUNCTION("MainFrame::~MainFrame");
}

bool MainFrame::create() {
    TRACE_FUNCTION("MainFrame::create");
    auto *client = new QWidget(this);
    QPalette colours = client->palette();
    colours.setColor(QPalette::Window, backgroundColor);
    client->setPalette(colours);
    client->setAutoFillBackground(true);
    client->installEventFilter(this);
    setCentralWidget(client);
    if (!createFont()) {
        TRACE_ERROR_IN("MainFrame::create", "No user-interface font.");
        return false;
    }
    createSearchBox();
    createSearchColumn();
    createJobListView();
    createHistoryCount();
    createSearchConditionText();
    if (!setupMenu()) {
        TRACE_ERROR_IN("MainFrame::create", "The menu cannot be set up.");
        return false;
    }
    setTabOrder();
    setWindowTitle(catalogText(u"history_title"));
    measureTexts();
    const MainFrameLayout layout(screenDPI(this), textWidths);
    const PixelSize initial = layout.initialClientSize();
    const PixelSize minimum = layout.minimumClientSize();
    setClientSize(*this, initial.width, initial.height);
    setMinimumClientSize(*this, minimum.width, minimum.height);
    CommandEvent::post(this, refreshCommand);
    return true;
}

bool MainFrame::createFont() {
    TRACE_FUNCTION("MainFrame::createFont");
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return !font.family().isEmpty();
}

void MainFrame::createSearchBox() {
    TRACE_FUNCTION("MainFrame::createSearchBox");
    searchBox = new EditBox(centralWidget());
    searchBox->setFont(font);
    connect(searchBox, &QLineEdit::textChanged, this, &MainFrame::OnEnUpdateSearchBox);
}

void MainFrame::createSearchColumn() {
    TRACE_FUNCTION("MainFrame::createSearchColumn");
    searchColumn = new QComboBox(centralWidget());
    searchColumn->setFont(font);
    for (const std::u16string &key : FaxHistoryViewData::mainColumnKeys())
        searchColumn->addItem(catalogText(key));
    searchColumn->setCurrentIndex(0);
    connect(searchColumn, &QComboBox::currentIndexChanged, this, &MainFrame::OnCbnSelchangeSearchColumn);
}

void MainFrame::createJobListView() {
    TRACE_FUNCTION("MainFrame::createJobListView");
    jobListView = new JobListView(viewData, centralWidget());
}

void MainFrame::createHistoryCount() {
    TRACE_FUNCTION("MainFrame::createHistoryCount");
    historyCount = new StaticText(countText(), centralWidget());
    historyCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    historyCount->setFont(font);
}

void MainFrame::createSearchConditionText() {
    TRACE_FUNCTION("MainFrame::createSearchConditionText");
    searchConditionText = new StaticText(catalogText(u"search_condition"), centralWidget());
    searchConditionText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    searchConditionText->setFont(font);
}

bool MainFrame::setupMenu() {
    TRACE_FUNCTION("MainFrame::setupMenu");
    QMenuBar *bar = menuBar();
    if (!bar)
        return false;
    auto addItem = [this](QMenu *menu, int command, std::u16string_view key) {
        QAction *action = menu->addAction(catalogText(key));
        actions[command] = action;
        connect(action, &QAction::triggered, this, [this, command] { onCommand(command); });
        return action;
    };
    QMenu *log = bar->addMenu(catalogText(u"menu_log"));
    for (const MenuItem &item : logItems) {
        if (item.key == u"separator")
            log->addSeparator();
        else
            addItem(log, item.command, item.key);
    }
    QMenu *document = bar->addMenu(catalogText(u"menu_document"));
    addItem(document, detailCommand, u"menu_document_detail")->setEnabled(false);
    addItem(document, showImageCommand, u"menu_document_showimage")->setEnabled(false);
    // Also when the job list shows this drop-down as its context menu.
    connect(document, &QMenu::aboutToShow, this, [this] {
        OnUpdateDocumentDetailMenu();
        OnUpdateDocumentImageMenu();
    });
    addItem(bar->addMenu(catalogText(u"menu_view")), refreshCommand, u"menu_view_update");
    addItem(bar->addMenu(catalogText(u"menu_help")), appHelpCommand, u"menu_help_apphelp");

    // F1 anywhere in the window, without Shift, Ctrl or Alt.
    auto *help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connect(help, &QAction::triggered, this, [this] { onCommand(helpCommand); });

    if (!isAdministrator()) {
        const QList<QAction *> items = log->actions();
        for (size_t i = administratorLogItems; i-- > 0;) {
            log->removeAction(items[static_cast<qsizetype>(i)]);
            actions.erase(logItems[i].command);
        }
    }
    return true;
}

void MainFrame::setTabOrder() {
    TRACE_FUNCTION("MainFrame::setTabOrder");
    QWidget::setTabOrder(jobListView, searchColumn);
    QWidget::setTabOrder(searchColumn, searchBox);
    jobListView->setFocus();
}

QString MainFrame::countText() const {
    return catalogText(u"history_total") + QString::number(viewData->getFilteredHistoryCount());
}

// The count is measured with five digits, as many as the largest history holds, so it keeps its place as it changes.
void MainFrame::measureTexts() {
    textWidths = {textWidth(*historyCount, catalogText(u"history_total") + QStringLiteral("00000")),
                  textWidth(*searchConditionText, catalogText(u"search_condition"))};
}

// Only a window narrower than it opened gives the labels less than they need: the count then shortens its words and
// keeps its number, the search label shortens at its end.
void MainFrame::fitTexts() {
    if (!historyCount || !searchConditionText)
        return;
    const QString words = catalogText(u"history_total");
    const QString number = QString::number(viewData->getFilteredHistoryCount());
    const QString label = catalogText(u"search_condition");
    // Until the labels have their places they hold their whole texts.
    if (!placed) {
        historyCount->setText(words + number);
        searchConditionText->setText(label);
        return;
    }
    const QFontMetrics metrics = historyCount->fontMetrics();
    const auto fitted = [&](const QLabel &shown, const QString &text, const QString &kept) {
        if (textWidth(shown, text + kept) <= shown.width())
            return text + kept;
        const int room = shown.width() - textWidth(shown, kept);
        return metrics.elidedText(text, Qt::ElideRight, std::max(0, room)) + kept;
    };
    historyCount->setText(fitted(*historyCount, words, number));
    searchConditionText->setText(fitted(*searchConditionText, label, QString()));
}

QAction *MainFrame::commandAction(int id) const {
    const auto found = actions.find(id);
    return found == actions.end() ? nullptr : found->second;
}

bool MainFrame::event(QEvent *event) {
    if (event->type() == CommandEvent::eventType) {
        onCommand(static_cast<CommandEvent *>(event)->id);
        return true;
    }
    return QMainWindow::event(event);
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == centralWidget()) {
        if (event->type() == QEvent::Resize) {
            const QSize size = centralWidget()->size();
            OnSize(size.width(), size.height());
        } else if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // Runs once this paint has reached the screen.
            if (refreshWaits)
                CommandEvent::post(this, refreshCommand);
            refreshWaits = false;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::onCommand(int id) {
    TRACE_FUNCTION("MainFrame::onCommand");
    switch (id) {
    case optionCommand:
        OnMenuOption();
        break;
    case deleteHistoryCommand:
        OnMenuDeleteHistory();
        break;
    case backupHistoryCommand:
        OnMenuBackupHistory();
        break;
    case detailCommand:
        OnMenuDetail();
        break;
    case showImageCommand:
        OnMenuShowImage();
        break;
    case refreshCommand:
        // Shown but not yet painted: the window appears first, empty, and the list fills afterwards.
        if (isVisible() && !painted) {
            refreshWaits = true;
            break;
        }
        OnViewReflesh();
        break;
    case appHelpCommand:
    case helpCommand:
        OnHelpApphelp();
        break;
    case exitCommand:
        close();
        break;
    default:
        break;
    }
}

void MainFrame::OnSize(int cx, int cy) {
    TRACE_FUNCTION("MainFrame::OnSize");
    const MainFrameLayout layout(screenDPI(this), textWidths);
    const PixelSize client{cx, cy};
    moveTo(historyCount, layout.place(MainFrameLayout::HistoryCount, client));
    moveTo(searchConditionText, layout.place(MainFrameLayout::SearchConditionText, client));
    moveTo(searchColumn, layout.place(MainFrameLayout::SearchColumn, client));
    moveTo(searchBox, layout.place(MainFrameLayout::SearchBox, client));
    moveTo(jobListView, layout.place(MainFrameLayout::JobListView, client));
    placed = true;
    fitTexts();
}

void MainFrame::OnEnUpdateSearchBox() {
    TRACE_FUNCTION("MainFrame::OnEnUpdateSearchBox");
    viewData->setFilterText(searchBox->text().toStdU16String());
    fitTexts();
    centralWidget()->update();
    jobListView->updateView();
}

void MainFrame::OnCbnSelchangeSearchColumn() {
    TRACE_FUNCTION("MainFrame::OnCbnSelchangeSearchColumn");
    const auto &keys = FaxHistoryViewData::mainColumnKeys();
    const int index = searchColumn->currentIndex();
    if (index >= 0 && static_cast<size_t>(index) < keys.size())
        viewData->setFilterCategory(keys[static_cast<size_t>(index)]);
    OnEnUpdateSearchBox();
}

void MainFrame::OnMenuOption() {
    TRACE_FUNCTION("MainFrame::OnMenuOption");
    FaxHistorySettingsDialog dialog(viewData, this);
    dialog.exec();
    centralWidget()->update();
    jobListView->updateView();
}

void MainFrame::OnMenuDeleteHistory() {
    TRACE_FUNCTION("MainFrame::OnMenuDeleteHistory");
    if (!confirm(this, u"history_delete_confirm_title", u"history_delete_confirm_text"))
        return;
    WaitCursor wait;
    viewData->deleteAllHistory();
    OnCbnSelchangeSearchColumn();
}

void MainFrame::OnMenuBackupHistory() {
    TRACE_FUNCTION("MainFrame::OnMenuBackupHistory");
    // Qt's own folder picker, the same on every desktop. Its lists are sized in pixels: on a screen of more than
    // 96 dpi it grows as the viewer's windows do, or their columns are cut off.
    // It opens on the user's home folder: the working folder a viewer was started in is often not the user's own.
    QFileDialog picker(this, QString(), QDir::homePath());
    picker.setFileMode(QFileDialog::Directory);
    picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    const DPI dpi = screenDPI(this);
    const QSize size = picker.sizeHint();
    picker.resize(dpi.scaleX(size.width()), dpi.scaleY(size.height()));
    widenToTheirTexts(picker);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    const QString folder = picker.selectedFiles().constFirst();
    if (folder.isEmpty())
        return;
    WaitCursor wait;
    // A failed export shows nothing; the history's trace says why.
    viewData->backupHistory(toUtf8(folder.toStdU16String()));
}

void MainFrame::OnMenuDetail() {
    TRACE_FUNCTION("MainFrame::OnMenuDetail");
    const JobInfo job = viewData->getCurrentJobInfo();
    if (job.jobinfo.empty())
        return;
    FaxHistoryDetailDialog dialog(viewData, this);
    dialog.setJobInfo(job);
    dialog.exec();
}

void MainFrame::OnMenuShowImage() {
    TRACE_FUNCTION("MainFrame::OnMenuShowImage");
    viewData->showPreview();
}

void MainFrame::OnViewReflesh() {
    TRACE_FUNCTION("MainFrame::OnViewReflesh");
    WaitCursor wait;
    viewData->getHistory();
    OnCbnSelchangeSearchColumn();
}

void MainFrame::OnHelpApphelp() {
    TRACE_FUNCTION("MainFrame::OnHelpApphelp");
    Help().showHelp(nullptr, viewData->getPrinterNameW(), helpTopic);
}

void MainFrame::OnUpdateDocumentDetailMenu() {
    TRACE_FUNCTION("MainFrame::OnUpdateDocumentDetailMenu");
    if (QAction *action = commandAction(detailCommand))
        action->setEnabled(!viewData->getCurrentJobInfo().jobinfo.empty());
}

void MainFrame::OnUpdateDocumentImageMenu() {
    TRACE_FUNCTION("MainFrame::OnUpdateDocumentImageMenu");
    if (QAction *action = commandAction(showImageCommand)) {
        const JobInfo job = viewData->getCurrentJobInfo();
        const auto image = job.jobinfo.find("sendimagefilename");
        action->setEnabled(image != job.jobinfo.end() && !image->second.empty());
    }
}
