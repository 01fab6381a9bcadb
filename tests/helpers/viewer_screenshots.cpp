// Saves pictures of the viewer's job list and detail dialog for a person to look at: a history of ROWS jobs in the
// VR500_ROOT of the caller, shown offscreen in the caller's language and dpi (QT_FONT_DPI), written as
// FOLDER/joblist_NAME.png, FOLDER/detail_NAME.png and FOLDER/detail_NAME_grown.png. With "--fill" it only makes
// the printer "Office Fax" and its history, for the real viewer to show.
//   viewer_screenshots FOLDER NAME ROWS
//   viewer_screenshots --fill ROWS
#include "catalog/MessageCatalog.h"
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "source/FaxHistory.h"
#include "source/FaxHistoryStorage.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/JobListView.h"
#include "viewer/widgets/WindowSizing.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

const std::string printer = "Office Fax";

bool makePrinter() {
    platform::Printer store;
    return platform::addPrinter(printer, "") && store.open(printer) &&
           store.setDataEx("\\", "Printer Driver", platform::utf16LeBytes(u"VR500 Fax")) &&
           store.setDataEx("\\PrinterDriverData", "common_scope::PrinterDirectoryName",
                           platform::utf16LeBytes(u"Fax0")) &&
           store.setData("FaxHistoryOption", R"({"savenum":"10000","savecontents":"historyandimage"})");
}

std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Jobs as users send them: mostly finished, some failed, a few still sending for another user.
JobInfo makeJob(int i, bool japanese) {
    static const char *statuses[] = {"success", "success", "error", "success", "sending", "pending"};
    static const char *details[] = {
        "fax_send_complete",  "fax_send_complete", "fax_communication_error", "fax_send_complete", "",
        "print_wait_recovery"};
    static const char *lines[] = {"g3", "g3_2", "sip", "h323", "g4"};
    static const char *namesEnglish[] = {"Quarterly report.pdf", "Invoice 2026-05.xlsx", "Meeting notes.docx",
                                         "Order form.pdf", "Delivery schedule for the spring campaign.pdf"};
    static const char *namesJapanese[] = {"見積書_2026年5月.pdf", "請求書.xlsx", "会議の議事録.docx", "注文書.pdf",
                                          "春のキャンペーンの配送予定表.pdf"};
    static const char *contacts[] = {"山田 太郎", "佐藤 花子", "鈴木 一郎"};
    const int k = i * 7 / 5 % 6;
    const std::string trackid = "J" + std::to_string(100000 + i);
    JobInfo job;
    job.jobinfo = {{"trackid", trackid},
                   {"sendtime", "2026/" + two(1 + i % 12) + "/" + two(1 + i % 28) + " " + two(i % 24) + ":" +
                                    two(i * 7 % 60) + ":" + two(i * 13 % 60)},
                   {"jobname", japanese ? namesJapanese[i % 5] : namesEnglish[i % 5]},
                   {"userid", "user" + std::to_string(1 + i % 4)},
                   {"windowslogonusername", k >= 4 ? "bob" : "alice"},
                   {"ipaddress", "192.168.10." + std::to_string(20 + i % 5)},
                   {"coverletterprint", i % 3 ? "on" : "off"},
                   {"sendimagefilename", trackid + ".tif"},
                   {"pagenumber", std::to_string(1 + i * 5 % 17)},
                   {"documentnumber", two(i % 100) + std::to_string(1000 + i)},
                   {"status", statuses[k]},
                   {"statusdetail", details[k]}};
    for (int d = 0; d < 1 + i / 5 % 4; ++d)
        job.destinations.push_back({{"destination", "03-5555-" + std::to_string(1000 + i * 4 + d)},
                                    {"linetype", lines[(i + d) % 5]},
                                    {"to_contact", japanese ? contacts[d % 3] : "Contact " + std::to_string(d + 1)},
                                    {"to_company", japanese ? "株式会社サンプル" : "Example Trading Ltd."}});
    return job;
}

bool save(QWidget &widget, const std::string &path) {
    // Views lay out their scroll bars from the event loop.
    QTest::qWait(100);
    const bool saved = widget.grab().save(QString::fromStdString(path), "PNG");
    std::printf("%s %s (%dx%d)\n", saved ? "saved" : "could not save", path.c_str(), widget.width(), widget.height());
    return saved;
}

} // namespace

static bool fillHistory(int rows) {
    const bool japanese = getUILanguageName() == u"japanese";
    if (!makePrinter())
        return false;
    auto storage = FaxHistoryStorage::create(printer);
    for (int i = 0; i < rows; ++i)
        if (!storage || !storage->addJob(makeJob(i, japanese)))
            return false;
    return true;
}

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--fill")
        return fillHistory(std::stoi(argv[2])) ? 0 : 1;
    if (argc != 4)
        return 2;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const std::string folder = argv[1], name = argv[2];
    const int rows = std::stoi(argv[3]);
    if (!fillHistory(rows))
        return 1;
    auto viewData = std::make_shared<FaxHistoryViewData>(
        printer, std::make_shared<FaxHistory>(printer, FaxHistoryStorage::create(printer)));
    viewData->getHistory();

    // The list where the main window puts it: below the search controls of a client area of 800 x 500.
    QMainWindow host;
    auto *list = new JobListView(viewData);
    host.setCentralWidget(list);
    const DPI dpi = screenDPI(&host);
    setClientSize(host, dpi.scaleX(800), dpi.scaleY(500 - 51));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    list->updateView();
    // Sorted ascending by send time with one click, a row selected.
    QHeaderView &header = *list->header();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(0) + 20, header.height() / 2));
    // A job sent to several destinations.
    for (int row = 0; row < 10; ++row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
        if (viewData->getCurrentJobInfo().destinations.size() >= 3)
            break;
    }
    list->setFocus();
    if (!save(host, folder + "/joblist_" + name + ".png"))
        return 1;

    FaxHistoryDetailDialog dialog(viewData, &host);
    dialog.setJobInfo(viewData->getCurrentJobInfo());
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog) || !save(dialog, folder + "/detail_" + name + ".png"))
        return 1;
    dialog.resize(dialog.width() + dpi.scaleX(200), dialog.height() + dpi.scaleY(120));
    return save(dialog, folder + "/detail_" + name + "_grown.png") ? 0 : 1;
}
