// The settings of a printer's history for administrators: how many results it keeps and whether the sent images
// are kept with them. A change is stored by the option tool (through the elevation prompt when needed), read back,
// and the history pruned and the list refreshed when the new number is below the jobs held.
#pragma once

#include <QDialog>

#include <memory>

class FaxHistoryViewData;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

class FaxHistorySettingsDialog : public QDialog {
    Q_OBJECT
public:
    static inline const char16_t *helpTopic = u"/qelmadoc/IDH_SAVESETTINGS_DLG.htm";
    // The choice of the number when the stored one is none of the choices.
    static constexpr int defaultNumberChoice = 4;

    // parent is the main window, which receives the refresh after a prune.
    FaxHistorySettingsDialog(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~FaxHistorySettingsDialog() override;

    void setVisible(bool visible) override;

    int numberChoice() const { return numberChoice_; }
    int contentsChoice() const { return contentsChoice_; }
    // Set while the option tool runs: the dialog paints but takes no input.
    bool isWaitingForOptionTool() const { return waiting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    void DoDataExchange(bool save);
    void OnBnClickedOk();
    void OnBnClickedSettingsHelp();
    void OnBnClickedSettingsCancel();
    void OnHelpInfo();
    bool confirmDiscard();
    bool moveContentsChoice(QObject *watched, const QKeyEvent *key);
    void runOptionTool(const std::u16string &argument);

    int contentsChoice_ = 0;
    int numberChoice_ = 0;
    std::shared_ptr<FaxHistoryViewData> viewData;
    QLabel *numberLabel;
    QComboBox *numberBox;
    QGroupBox *contentsGroup;
    QRadioButton *historyOnlyButton;
    QRadioButton *historyAndImageButton;
    QButtonGroup *contentsButtons;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QPushButton *helpButton;
    bool initialised = false;
    bool waiting = false;
};
