#include "viewer/widgets/FaxHistoryDetailDialog.h"

#include "common/TraceScope.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/widgets/CatalogText.h"
#include "viewer/widgets/DetailJobDestinationList.h"
#include "viewer/widgets/DetailJobInfoList.h"
#include "viewer/widgets/WindowSizing.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>

FaxHistoryDetailDialog::FaxHistoryDetailDialog(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    // A caption and a frame to resize by, but no system menu and so no close button.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), viewData(std::move(viewData)) {
    TRACE_FUNCTION("FaxHistoryDetailDialog::FaxHistoryDetailDialog");
    // Created in the tab order: image, information, destinations, OK, Help.
    imageButton = new QPushButton(this);
    jobInfoList = new DetailJobInfoList(this->viewData, this);
    destinationList = new DetailJobDestinationList(this->viewData, this);
    okButton = new QPushButton(this);
    helpButton = new QPushButton(this);
    destinationCountLabel = new QLabel(this);
    setTabOrder(imageButton, jobInfoList);
    setTabOrder(jobInfoList, destinationList);
    setTabOrder(destinationList, okButton);
    setTabOrder(okButton, helpButton);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &FaxHistoryDetailDialog::OnBnClickedButton1);
    connect(helpButton, &QPushButton::clicked, this, &FaxHistoryDetailDialog::OnBnClickedButton2);
    connect(imageButton, &QPushButton::clicked, this, &FaxHistoryDetailDialog::OnBnClickedPreviewbutton);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &FaxHistoryDetailDialog::OnHelpInfo);
}

FaxHistoryDetailDialog::~FaxHistoryDetailDialog() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::~FaxHistoryDetailDialog");
}

void FaxHistoryDetailDialog::setJobInfo(const JobInfo &job) {
    TRACE_FUNCTION("FaxHistoryDetailDialog::setJobInfo");
    jobInfo = job;
}

void FaxHistoryDetailDialog::setVisible(bool visible) {
    // Filled and placed once, before it is first shown, as a dialog is initialised.
    if (visible && !layout)
        OnInitDialog();
    QDialog::setVisible(visible);
}

void FaxHistoryDetailDialog::OnInitDialog() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::OnInitDialog");
    // The system's window colour, the background of lists and text boxes.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowTitle(catalogText(u"history_detail_title"));

    imageButton->setText(catalogText(u"history_detail_button_image"));
    const auto image = jobInfo.jobinfo.find("sendimagefilename");
    imageButton->setEnabled(image != jobInfo.jobinfo.end() && !image->second.empty());
    jobInfoList->init(jobInfo);
    destinationList->init(jobInfo);
    destinationCountText =
        catalogText(u"history_detail_destination_total") + QString::number(jobInfo.destinations.size());
    destinationCountLabel->setText(destinationCountText);
    okButton->setText(catalogText(u"history_ok"));
    helpButton->setText(catalogText(u"history_help"));

    // Placed once every text is in: a button or the count whose text needs more room gets it.
    layout.emplace(screenDPI(this), FaxHistoryDetailLayout::TextWidths{
                                        neededWidth(*imageButton), 0, 0, neededWidth(*destinationCountLabel),
                                        neededWidth(*okButton), neededWidth(*helpButton)});
    const PixelSize client = layout->initialClientSize();
    setClientSize(*this, client.width, client.height);
    setMinimumClientSize(*this, client.width, client.height);
    placeControls();
}

void FaxHistoryDetailDialog::placeControls() {
    using Control = FaxHistoryDetailLayout::Control;
    const PixelSize client{width(), height()};
    moveTo(imageButton, layout->place(Control::ImageButton, client));
    moveTo(jobInfoList, layout->place(Control::JobInfoList, client));
    moveTo(destinationList, layout->place(Control::DestinationList, client));
    moveTo(destinationCountLabel, layout->place(Control::DestinationCount, client));
    moveTo(okButton, layout->place(Control::OkButton, client));
    moveTo(helpButton, layout->place(Control::HelpButton, client));
}

void FaxHistoryDetailDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    if (layout)
        placeControls();
}

void FaxHistoryDetailDialog::OnBnClickedButton1() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::OnBnClickedButton1");
    accept();
}

void FaxHistoryDetailDialog::OnBnClickedButton2() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::OnBnClickedButton2");
    Help().showHelp(this, viewData->getPrinterNameW(), helpTopic);
}

void FaxHistoryDetailDialog::OnHelpInfo() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::OnHelpInfo");
    OnBnClickedButton2();
}

void FaxHistoryDetailDialog::OnBnClickedPreviewbutton() {
    TRACE_FUNCTION("FaxHistoryDetailDialog::OnBnClickedPreviewbutton");
    viewData->showPreview();
}
