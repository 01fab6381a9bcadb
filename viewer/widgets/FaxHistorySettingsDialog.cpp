#include "viewer/widgets/FaxHistorySettingsDialog.h"

#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "common/TraceScope.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryOption.h"
#include "viewer/FaxHistoryModule.h"
#include "viewer/FaxHistorySettingsLayout.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/widgets/CatalogText.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/Confirmation.h"
#include "viewer/widgets/ElevationShield.h"
#include "viewer/widgets/WaitCursor.h"
#include "viewer/widgets/WindowSizing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <optional>
#include <string>
#include <thread>

namespace {

const char *historyAndImage = "historyandimage";

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

FaxHistorySettingsDialog::FaxHistorySettingsDialog(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    // A caption with a close button, a fixed size.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      viewData(std::move(viewData)) {
    TRACE_FUNCTION("FaxHistorySettingsDialog::FaxHistorySettingsDialog");
    // Created in the tab order of the dialog's template.
    numberLabel = new QLabel(this);
    numberBox = new QComboBox(this);
    contentsGroup = new QGroupBox(this);
    historyOnlyButton = new QRadioButton(this);
    historyAndImageButton = new QRadioButton(this);
    contentsButtons = new QButtonGroup(this);
    contentsButtons->addButton(historyOnlyButton, 0);
    contentsButtons->addButton(historyAndImageButton, 1);
    okButton = new QPushButton(this);
    cancelButton = new QPushButton(this);
    helpButton = new QPushButton(this);
    // The group box is drawn behind the radio buttons placed over it.
    contentsGroup->lower();
    // One group as a dialog's radio buttons are: Tab reaches the checked one only, the arrow keys move the choice.
    connect(contentsButtons, &QButtonGroup::buttonToggled, this, [this] {
        for (QAbstractButton *button : contentsButtons->buttons())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    });
    historyOnlyButton->installEventFilter(this);
    historyAndImageButton->installEventFilter(this);
    // Enter stores nothing unless the focus is on another button.
    cancelButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &FaxHistorySettingsDialog::OnBnClickedOk);
    connect(cancelButton, &QPushButton::clicked, this, &FaxHistorySettingsDialog::OnBnClickedSettingsCancel);
    connect(helpButton, &QPushButton::clicked, this, &FaxHistorySettingsDialog::OnBnClickedSettingsHelp);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &FaxHistorySettingsDialog::OnHelpInfo);
}

FaxHistorySettingsDialog::~FaxHistorySettingsDialog() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::~FaxHistorySettingsDialog");
}

void FaxHistorySettingsDialog::setVisible(bool visible) {
    // Filled once, before it is first shown, as a dialog is initialised.
    if (visible && !initialised) {
        initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void FaxHistorySettingsDialog::OnInitDialog() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::OnInitDialog");
    const DPI dpi = screenDPI(this);
    setWindowTitle(catalogText(u"history_setting_title"));

    const struct {
        QWidget *control;
        FaxHistorySettingsLayout::Control place;
        std::u16string_view key;
    } controls[] = {
        {numberLabel, FaxHistorySettingsLayout::SaveNumberLabel, u"savenum"},
        {numberBox, FaxHistorySettingsLayout::SaveNumberBox, u""},
        {contentsGroup, FaxHistorySettingsLayout::SaveContentsGroup, u"savecontents"},
        {historyOnlyButton, FaxHistorySettingsLayout::HistoryOnlyButton, u"savecontents_history"},
        {historyAndImageButton, FaxHistorySettingsLayout::HistoryAndImageButton, u"savecontents_historyandimage"},
        {okButton, FaxHistorySettingsLayout::OkButton, u"history_ok"},
        {cancelButton, FaxHistorySettingsLayout::CancelButton, u"history_cancel"},
        {helpButton, FaxHistorySettingsLayout::HelpButton, u"history_help"},
    };
    for (const auto &c : controls) {
        if (c.key.empty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(c.control))
            label->setText(catalogText(c.key));
        else if (auto *group = qobject_cast<QGroupBox *>(c.control))
            group->setTitle(catalogText(c.key));
        else if (auto *button = qobject_cast<QAbstractButton *>(c.control))
            button->setText(catalogText(c.key));
    }
    // The shield's size follows the button's height, which no text changes.
    const int shieldHeight = FaxHistorySettingsLayout(dpi).place(FaxHistorySettingsLayout::OkButton).height * 2 / 3;
    okButton->setIcon(elevationShield(shieldHeight));
    okButton->setIconSize(QSize(shieldHeight * 7 / 8, shieldHeight));
    for (const std::u16string &choice : FaxHistoryViewData::saveNumberChoices())
        numberBox->addItem(catalogText(u"savenum_" + choice));

    // Placed once every text is in: a control whose text needs more room gets it.
    FaxHistorySettingsLayout::TextWidths widths{};
    for (const auto &c : controls)
        widths[c.place] = neededWidth(*c.control);
    const FaxHistorySettingsLayout layout(dpi, widths);
    const PixelSize client = layout.clientSize();
    setFixedSize(client.width, client.height);
    for (const auto &c : controls)
        moveTo(c.control, layout.place(c.place));

    numberChoice_ = defaultNumberChoice;
    const SaveOption options = FaxHistoryOptionAccess::get(viewData->getPrinterNameA());
    const std::u16string stored = fromUtf8(std::to_string(options.savenum));
    const auto &choices = FaxHistoryViewData::saveNumberChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == stored) {
            numberChoice_ = static_cast<int>(i);
            break;
        }
    }
    contentsChoice_ = options.savecontents == historyAndImage ? 1 : 0;
    DoDataExchange(false);
}

void FaxHistorySettingsDialog::DoDataExchange(bool save) {
    if (save) {
        contentsChoice_ = contentsButtons->checkedId() == 1 ? 1 : 0;
        numberChoice_ = numberBox->currentIndex();
        return;
    }
    contentsButtons->button(contentsChoice_)->setChecked(true);
    numberBox->setCurrentIndex(numberChoice_);
}

void FaxHistorySettingsDialog::OnBnClickedOk() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::OnBnClickedOk");
    const int oldContents = contentsChoice_;
    const int oldNumber = numberChoice_;
    DoDataExchange(true);
    if (contentsChoice_ == oldContents && numberChoice_ == oldNumber) {
        accept();
        return;
    }
    const auto &choices = FaxHistoryViewData::saveNumberChoices();
    if (numberChoice_ < 0 || static_cast<size_t>(numberChoice_) >= choices.size()) {
        accept();
        return;
    }
    SaveOption option;
    option.savenum = std::stoi(toUtf8(choices[static_cast<size_t>(numberChoice_)]));
    option.savecontents = contentsChoice_ == 1 ? historyAndImage : "history";
    if (option.savenum < viewData->getHistoryCount() && !confirmDiscard()) {
        accept();
        return;
    }
    const std::string document = FaxHistoryOptionAccess::toJson(viewData->getPrinterNameA(), option);
    runOptionTool(CommandLine::getEscapedArg(document));
    // A refused prompt or a failed tool leaves the old options, and so nothing to prune.
    option = FaxHistoryOptionAccess::get(viewData->getPrinterNameA());
    if (option.savenum < viewData->getHistoryCount()) {
        viewData->deleteOldHistory();
        CommandEvent::send(parentWidget() ? parentWidget()->window() : nullptr, CommandEvent::refreshCommand);
    }
    accept();
}

bool FaxHistorySettingsDialog::confirmDiscard() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::confirmDiscard");
    return confirm(this, u"history_setting_confirm_title", u"history_setting_confirm_text");
}

// The tool runs on a thread of its own while the dialog goes on painting; input waits until it has ended.
void FaxHistorySettingsDialog::runOptionTool(const std::u16string &argument) {
    TRACE_FUNCTION("FaxHistorySettingsDialog::runOptionTool");
    const std::u16string program = FaxHistoryModule::getFaxHistoryOptionSetterPath();
    waiting = true;
    qApp->installEventFilter(this);
    bool started = false;
    std::optional<int> exitCode;
    {
        const WaitCursor wait;
        QEventLoop loop;
        std::thread worker([&] {
            started = shellExecuteAndWait(program, argument, &exitCode);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    qApp->removeEventFilter(this);
    waiting = false;
    // The dialog goes on either way; the trace says why nothing may have been stored.
    if (!started)
        TRACE_ERROR_IN("FaxHistorySettingsDialog::runOptionTool",
                       "The option tool could not be started, or its elevation was refused.");
    else if (!exitCode)
        TRACE_INFO_IN("FaxHistorySettingsDialog::runOptionTool", "The option tool still runs after the wait.");
    else if (*exitCode != 0)
        TRACE_ERROR_FORMAT("FaxHistorySettingsDialog::runOptionTool", "The option tool ended with exit code %d.",
                           *exitCode);
}

bool FaxHistorySettingsDialog::eventFilter(QObject *watched, QEvent *event) {
    if (waiting && watched->isWidgetType() && isInput(event->type())) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress && moveContentsChoice(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// An arrow key on a contents choice checks the one before it (left, up) or after it (right, down), round the group.
bool FaxHistorySettingsDialog::moveContentsChoice(QObject *watched, const QKeyEvent *key) {
    const QList<QAbstractButton *> buttons = contentsButtons->buttons();
    const auto at = buttons.indexOf(qobject_cast<QAbstractButton *>(watched));
    if (at < 0 || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
        step = -1;
    else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
        step = 1;
    if (step == 0)
        return false;
    QAbstractButton *next = buttons.at((at + step + buttons.size()) % buttons.size());
    next->setChecked(true);
    next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void FaxHistorySettingsDialog::OnBnClickedSettingsHelp() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::OnBnClickedSettingsHelp");
    Help().showHelp(this, viewData->getPrinterNameW(), helpTopic);
}

void FaxHistorySettingsDialog::OnHelpInfo() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::OnHelpInfo");
    OnBnClickedSettingsHelp();
}

void FaxHistorySettingsDialog::OnBnClickedSettingsCancel() {
    TRACE_FUNCTION("FaxHistorySettingsDialog::OnBnClickedSettingsCancel");
    reject();
}
