// Everything stored for one fax job: its fields, its destinations with their count, a button that opens the sent
// image, OK and Help. Resizable, never smaller than it opens; it changes nothing in the history.
#pragma once

#include "source/JobInfo.h"
#include "viewer/FaxHistoryDetailLayout.h"

#include <QDialog>

#include <memory>
#include <optional>

class DetailJobDestinationList;
class DetailJobInfoList;
class FaxHistoryViewData;
class QLabel;
class QPushButton;

class FaxHistoryDetailDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char16_t *helpTopic = u"/qelmadoc/IDH_FAXHISTORY_DLG.htm";

    FaxHistoryDetailDialog(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~FaxHistoryDetailDialog() override;

    // The job to show; called once, before the dialog runs.
    void setJobInfo(const JobInfo &job);

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnInitDialog();
    void placeControls();
    void OnBnClickedButton1();
    void OnBnClickedButton2();
    void OnBnClickedPreviewbutton();
    void OnHelpInfo();

    DetailJobInfoList *jobInfoList;
    DetailJobDestinationList *destinationList;
    JobInfo jobInfo;
    QString destinationCountText;
    QPushButton *imageButton;
    QPushButton *okButton;
    QPushButton *helpButton;
    QLabel *destinationCountLabel;
    std::shared_ptr<FaxHistoryViewData> viewData;
    // Set by the initialisation, from the screen the dialog opens on.
    std::optional<FaxHistoryDetailLayout> layout;
};
