// Key words shared by the three programs: JSON members, column names, option, status and detail words, and the
// keys of the user-interface texts. Each word exists narrow (UTF-8) and wide (UTF-16, suffix W).
#pragma once

#include <string_view>

#define FHC_WORD(id, text)                                                                                             \
    inline constexpr std::string_view id = text;                                                                       \
    inline constexpr std::u16string_view id##W = u"" text;

#define FHC_KEY(id, text) inline constexpr std::u16string_view id = u"" text;

namespace fhc {

// Command document
FHC_WORD(version, "version")
FHC_WORD(command, "command")
FHC_WORD(addjob, "addjob")
FHC_WORD(updatejob, "updatejob")
FHC_WORD(printername, "printername")

// Options
FHC_WORD(savenum, "savenum")
FHC_WORD(savenum0, "0")
FHC_WORD(savenum50, "50")
FHC_WORD(savenum100, "100")
FHC_WORD(savenum200, "200")
FHC_WORD(savenum500, "500")
FHC_WORD(savenum1000, "1000")
FHC_WORD(savenum10000, "10000")
FHC_WORD(savecontents, "savecontents")
FHC_WORD(savecontentsHistory, "history")
FHC_WORD(savecontentsHistoryAndImage, "historyandimage")

// Job fields
FHC_WORD(jobinfo, "jobinfo")
FHC_WORD(sendtime, "sendtime")
FHC_WORD(jobname, "jobname")
FHC_WORD(userid, "userid")
FHC_WORD(windowslogonusername, "windowslogonusername")
FHC_WORD(ipaddress, "ipaddress")
FHC_WORD(coverletterprint, "coverletterprint")
FHC_WORD(coverletterOn, "on")
FHC_WORD(coverletterOff, "off")
FHC_WORD(sendimagefilename, "sendimagefilename")
FHC_WORD(trackid, "trackid")

// Destination fields
FHC_WORD(destinations, "destinations")
FHC_WORD(destination, "destination")
FHC_WORD(linetype, "linetype")
FHC_WORD(linetypeG3, "g3")
FHC_WORD(linetypeG3_2, "g3_2")
FHC_WORD(linetypeG3_3, "g3_3")
FHC_WORD(linetypeG3out, "g3out")
FHC_WORD(linetypeG3in, "g3in")
FHC_WORD(linetypeIg3, "ig3")
FHC_WORD(linetypeG4, "g4")
FHC_WORD(linetypeH323, "h323")
FHC_WORD(linetypeSip, "sip")
FHC_WORD(linetypeCloudfax, "cloudfax")
FHC_WORD(toContact, "to_contact")
FHC_WORD(toCompany, "to_company")

// Result fields
FHC_WORD(pagenumber, "pagenumber")
FHC_WORD(documentnumber, "documentnumber")
FHC_WORD(status, "status")
FHC_WORD(statusSending, "sending")
FHC_WORD(statusPending, "pending")
FHC_WORD(statusSuccess, "success")
FHC_WORD(statusError, "error")
FHC_WORD(statusdetail, "statusdetail")

// Detail words
FHC_WORD(faxSendComplete, "fax_send_complete")
FHC_WORD(faxWaitUnreachable, "fax_wait_unreachable")
FHC_WORD(faxCommunicationError, "fax_communication_error")
FHC_WORD(faxSendCancel, "fax_send_cancel")
FHC_WORD(printComplete, "print_complete")
FHC_WORD(printWaitRecovery, "print_wait_recovery")
FHC_WORD(printCancel, "print_cancel")
FHC_WORD(faxMemoryFullError, "fax_memory_full_error")
FHC_WORD(faxJobFullError, "fax_job_full_error")
FHC_WORD(faxAddressError, "fax_address_error")
FHC_WORD(faxLineError, "fax_line_error")
FHC_WORD(faxOthersError, "fax_others_error")
FHC_WORD(documentboxComplete, "documentbox_complete")
FHC_WORD(documentboxFullError, "documentbox_full_error")
FHC_WORD(documentboxError, "documentbox_error")
FHC_WORD(documentboxOthersError, "documentbox_others_error")
FHC_WORD(networkAuthenticationError, "network_authentication_error")
FHC_WORD(networkCancel, "network_cancel")
FHC_WORD(powerOff, "power_off")
FHC_WORD(othersCommunicationError, "others_communication_error")

// Notification
FHC_WORD(notification, "notification")
FHC_WORD(notificationOff, "off")
FHC_WORD(notificationErrorOnly, "erroronly")
FHC_WORD(notificationAll, "all")

// User-interface keys (wide only)
namespace ui {
FHC_KEY(historyOk, "history_ok")
FHC_KEY(historyCancel, "history_cancel")
FHC_KEY(historyHelp, "history_help")
FHC_KEY(historySettingTitle, "history_setting_title")
FHC_KEY(savenum, "savenum")
FHC_KEY(savenum0, "savenum_0")
FHC_KEY(savenum50, "savenum_50")
FHC_KEY(savenum100, "savenum_100")
FHC_KEY(savenum200, "savenum_200")
FHC_KEY(savenum500, "savenum_500")
FHC_KEY(savenum1000, "savenum_1000")
FHC_KEY(savenum10000, "savenum_10000")
FHC_KEY(savecontents, "savecontents")
FHC_KEY(savecontentsHistory, "savecontents_history")
FHC_KEY(savecontentsHistoryAndImage, "savecontents_historyandimage")
FHC_KEY(historySettingConfirmTitle, "history_setting_confirm_title")
FHC_KEY(historySettingConfirmText, "history_setting_confirm_text")
FHC_KEY(historyTitle, "history_title")
FHC_KEY(menuLog, "menu_log")
FHC_KEY(menuLogSettings, "menu_log_settings")
FHC_KEY(menuLogDelete, "menu_log_delete")
FHC_KEY(menuLogExport, "menu_log_export")
FHC_KEY(menuLogExit, "menu_log_exit")
FHC_KEY(menuDocument, "menu_document")
FHC_KEY(menuDocumentDetail, "menu_document_detail")
FHC_KEY(menuDocumentShowimage, "menu_document_showimage")
FHC_KEY(menuView, "menu_view")
FHC_KEY(menuViewUpdate, "menu_view_update")
FHC_KEY(menuHelp, "menu_help")
FHC_KEY(menuHelpApphelp, "menu_help_apphelp")
FHC_KEY(historyTotal, "history_total")
FHC_KEY(searchCondition, "search_condition")
FHC_KEY(historyDeleteConfirmTitle, "history_delete_confirm_title")
FHC_KEY(historyDeleteConfirmText, "history_delete_confirm_text")
FHC_KEY(historyDetailTitle, "history_detail_title")
FHC_KEY(historyDetailButtonImage, "history_detail_button_image")
FHC_KEY(historyDetailDestinationTotal, "history_detail_destination_total")
FHC_KEY(statusToolTitle, "status_tool_title")
} // namespace ui

} // namespace fhc

#undef FHC_WORD
#undef FHC_KEY
