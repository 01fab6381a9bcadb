// The viewer's only top-level window: a menu bar, the search controls across the top and the job list filling the
// rest. Its texts come from the message catalog, administrators alone get the commands that change or export the
// history, and every command turns into a call on the view model, a dialog or the help.
#pragma once

#include "viewer/MainFrameLayout.h"

#include <QFont>
#include <QMainWindow>

#include <map>
#include <memory>

class EditBox;
class FaxHistoryViewData;
class JobListView;
class QAction;
class QComboBox;
class QMenu;
class StaticText;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Command ids, one handler each; the menu items and the other windows send them.
    enum Command {
        deleteHistoryCommand = 32771,
        backupHistoryCommand = 32772,
        optionCommand = 32773,
        detailCommand = 32774,
        showImageCommand = 32775,
        refreshCommand = 32776,
        appHelpCommand = 32778,
        exitCommand = 57665,
        helpCommand = 57670,
    };
    static inline const char16_t *helpTopic = u"/qelmadoc/IDH_FAXHISTORY_DLG.htm";

    explicit MainFrame(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~MainFrame() override;

    // Builds the window's contents, texts, menu and size and posts the first refresh; false when a part of it
    // cannot be made, and the window is then not used.
    bool create();
    // Runs the command as its menu item would.
    void onCommand(int id);
    // The item of a command in the menu bar, or null when the menu has none (an administrator command for others).
    QAction *commandAction(int id) const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool createFont();
    void createSearchBox();
    void createSearchColumn();
    void createJobListView();
    void createHistoryCount();
    void createSearchConditionText();
    bool setupMenu();
    void setTabOrder();
    QString countText() const;
    void measureTexts();
    void fitTexts();

    void OnSize(int cx, int cy);
    void OnEnUpdateSearchBox();
    void OnCbnSelchangeSearchColumn();
    void OnMenuOption();
    void OnMenuDeleteHistory();
    void OnMenuBackupHistory();
    void OnMenuDetail();
    void OnMenuShowImage();
    void OnViewReflesh();
    void OnHelpApphelp();
    void OnUpdateDocumentDetailMenu();
    void OnUpdateDocumentImageMenu();

    std::shared_ptr<FaxHistoryViewData> viewData;
    JobListView *jobListView;
    EditBox *searchBox = nullptr;
    QComboBox *searchColumn = nullptr;
    QFont font;
    StaticText *historyCount = nullptr;
    StaticText *searchConditionText = nullptr;
    // What the two labels' texts need, measured once their font is set.
    MainFrameLayout::TextWidths textWidths{};
    bool placed = false;
    std::map<int, QAction *> actions;
    // The first refresh waits until the window has been painted once, so the window never stays unseen meanwhile.
    bool painted = false;
    bool refreshWaits = false;
};
