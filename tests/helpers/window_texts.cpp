// Shows the viewer's windows offscreen in the process's language and dpi (QT_FONT_DPI), the main window over the
// printer's history in the caller's VR500_ROOT, and prints for each text of them what it needs and what it gets, one
// line each: WINDOW CONTROL NEEDED GIVEN WHOLE (WHOLE: 1 when the control shows its whole text). "main-minimum" is the
// main window made as small as it goes, where the count's number must stay whole. With "qt" it prints instead the
// texts of Qt's own buttons in the delete question and in the export's folder picker, one a line after its window's
// name.
//   window_texts PRINTER
//   window_texts qt
#include "catalog/MessageCatalog.h"
#include "source/FaxHistoryFactory.h"
#include "tests/widgets/ModalAnswer.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/FaxHistoryGUIApp.h"
#include "viewer/widgets/FaxHistorySettingsDialog.h"
#include "viewer/widgets/MainFrame.h"
#include "viewer/widgets/StaticText.h"
#include "viewer/widgets/WindowSizing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

QString text(std::u16string_view key) {
    return QString::fromStdU16String(getMessage(getCurrentMessageTable(), key));
}

// The width the text needs in the control's own font, measured here rather than by the window.
int widthOf(const QWidget &control, const QString &shown) {
    return static_cast<int>(std::ceil(QFontMetricsF(control.font()).horizontalAdvance(shown)));
}

void print(const char *window, const char *control, int needed, int given, bool whole) {
    std::printf("%s %s %d %d %d\n", window, control, needed, given, whole ? 1 : 0);
}

void printLabel(const char *window, const char *control, const QLabel &label, const QString &full) {
    print(window, control, widthOf(label, full), label.contentsRect().width(), label.text() == full);
}

void printButton(const char *window, const char *control, const QAbstractButton &button) {
    print(window, control, button.sizeHint().width(), button.width(), true);
}

void printMain(MainFrame &frame, const char *window) {
    const QList<StaticText *> labels = frame.findChildren<StaticText *>();
    const QLabel &count = *labels.at(0);
    const QString full =
        text(u"history_total") + QString::number(frame.findChild<QAbstractItemView *>()->model()->rowCount());
    const QLabel &label = *labels.at(1);
    if (std::string(window) == "main") {
        printLabel(window, "count", count, full);
        printLabel(window, "search-label", label, text(u"search_condition"));
    } else {
        // Made small, the count may shorten its words but shows its whole number.
        const QString number = full.mid(text(u"history_total").size());
        print(window, "count-number", widthOf(count, count.text()), count.contentsRect().width(),
              count.text().endsWith(number) && widthOf(count, number) <= count.contentsRect().width());
    }
    // The texts stand apart and the label before the column choice.
    const QWidget &column = *frame.findChild<QComboBox *>();
    const bool apart = count.geometry().right() < label.geometry().left() || label.width() == 0;
    print(window, "count-apart-from-label", 0, apart ? 1 : -1, true);
    print(window, "label-before-column", label.geometry().right(), column.geometry().left() - 1, true);
}

int printSettings(const std::shared_ptr<FaxHistoryViewData> &viewData, QWidget *frame) {
    FaxHistorySettingsDialog settings(viewData, frame);
    settings.show();
    if (!QTest::qWaitForWindowExposed(&settings))
        return 5;
    printLabel("settings", "savenum", *settings.findChild<QLabel *>(), text(u"savenum"));
    const QComboBox &number = *settings.findChild<QComboBox *>();
    print("settings", "savenum-choices", number.sizeHint().width(), number.width(), true);
    const QGroupBox &group = *settings.findChild<QGroupBox *>();
    print("settings", "savecontents", group.minimumSizeHint().width(), group.width(), true);
    const QList<QRadioButton *> choices = settings.findChildren<QRadioButton *>();
    printButton("settings", "savecontents_history", *choices.at(0));
    printButton("settings", "savecontents_historyandimage", *choices.at(1));
    print("settings", "choices-apart", choices.at(0)->geometry().right(), choices.at(1)->geometry().left() - 1, true);
    print("settings", "choices-in-group", choices.at(1)->geometry().right(), group.geometry().right(), true);
    const char *buttonNames[] = {"ok", "cancel", "help"};
    const QList<QPushButton *> buttons = settings.findChildren<QPushButton *>();
    for (int i = 0; i < 3; ++i)
        printButton("settings", buttonNames[i], *buttons.at(i));
    return 0;
}

int printDetail(const std::shared_ptr<FaxHistoryViewData> &viewData, QWidget *frame) {
    JobInfo job;
    job.jobinfo = {{"trackid", "T1"}, {"sendtime", "2027/01/02 10:00:00"}, {"jobname", "report.pdf"}};
    for (int i = 0; i < 100; ++i)
        job.destinations.push_back({{"destination", "03-5555-" + std::to_string(1000 + i)}, {"linetype", "g3"}});
    FaxHistoryDetailDialog detail(viewData, frame);
    detail.setJobInfo(job);
    detail.show();
    if (!QTest::qWaitForWindowExposed(&detail))
        return 6;
    const QList<QPushButton *> detailButtons = detail.findChildren<QPushButton *>();
    printButton("detail", "image", *detailButtons.at(0));
    printButton("detail", "ok", *detailButtons.at(1));
    printButton("detail", "help", *detailButtons.at(2));
    printLabel("detail", "destination-count", *detail.findChild<QLabel *>(),
               text(u"history_detail_destination_total") + "100");
    return 0;
}

int fit(const std::string &historyPrinter) {
    std::shared_ptr<FaxHistory> history = FaxHistoryFactory::create(historyPrinter);
    if (!history)
        return 2;
    auto viewData = std::make_shared<FaxHistoryViewData>(historyPrinter, history);
    auto *frame = new MainFrame(viewData);
    if (!frame->create())
        return 3;
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame))
        return 4;
    // The posted refresh loads the history.
    const auto *list = frame->findChild<QAbstractItemView *>();
    if (!QTest::qWaitFor([&] { return list->model()->rowCount() > 0; }, 10000))
        return 5;
    printMain(*frame, "main");
    frame->resize(1, 1);
    QTest::qWait(20);
    printMain(*frame, "main-minimum");

    if (const int failed = printSettings(viewData, frame))
        return failed;
    if (const int failed = printDetail(viewData, frame))
        return failed;
    delete frame;
    return 0;
}

void printButtons(const char *window, QWidget &modal) {
    for (const QDialogButtonBox *box : modal.findChildren<QDialogButtonBox *>())
        for (const QAbstractButton *button : box->buttons())
            std::printf("%s %s\n", window, button->text().toUtf8().constData());
}

int qtTexts() {
    auto viewData = std::make_shared<FaxHistoryViewData>("Texts Fax", nullptr);
    auto *frame = new MainFrame(viewData);
    if (!frame->create())
        return 3;
    frame->show();
    whenModalOpens([](QWidget *modal) {
        printButtons("question", *modal);
        static_cast<QDialog *>(modal)->reject();
    });
    frame->onCommand(MainFrame::deleteHistoryCommand);
    whenModalOpens([](QWidget *modal) {
        printButtons("picker", *modal);
        static_cast<QDialog *>(modal)->reject();
    });
    frame->onCommand(MainFrame::backupHistoryCommand);
    delete frame;
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    // As the viewer's start does.
    FaxHistoryGUIApp::installQtTranslation();
    if (argc != 2)
        return 2;
    return std::string(argv[1]) == "qt" ? qtTexts() : fit(argv[1]);
}
