#pragma once
// The control panel's two printed reports without any drawing: the audit trail
// (the logbook entries as the logbook window shows them, filtered, oldest
// first) and the user list. Each page starts with the company (HFIRMA), the
// date (HDATE) and the title (HTITLE), then the table with its column titles,
// repeated on every page; the footer carries "page/count".
#include <map>
#include <string>
#include <vector>

#include "foundation/uDateTime.h"
#include "foundation/uReportPages.h"
#include "panel/uSecurityLogbook.h"
#include "panel/uSecurityUsers.h"

// Report kinds, as the report window takes them.
constexpr int cReportUsers = 0, cReportLogbook = 1;

using TPanelReportParams = std::map<std::string, std::string>;

// HFIRMA, HDATE (date and time of Now), HTITLE ("Audit trail" or "User
// administration", never translated) and the column titles in the current
// language: lTIMEMARK, lUSER, lPROGRAM, lSN, lMSG for the audit trail, uUSER,
// uSTATE, uPRIVILEGE, uVALID_TILL, uVALID_DAYS for the user list.
TPanelReportParams PanelReportParams(int ReportNo, TDateTime Now, const std::string& sFirma);

// The texts of a logbook entry in the column order Timemark, User, Program, SN,
// Msg (the time mark with its milliseconds).
std::vector<std::string> LogEntryCells(const TLogEntry& e);
// The texts of a user in the column order USER, STATE, PRIVILEGE, VALID_TILL
// ("--" for never), VALID_DAYS; the passwords are never shown.
std::vector<std::string> UserCells(const TSecurityUsers& Users, std::size_t i);

std::vector<TReportPage> BuildLogbookReport(const std::vector<TLogEntry>& Entries, const TPanelReportParams& Params,
                                            const TReportLayout& Layout);
std::vector<TReportPage> BuildUsersReport(const TSecurityUsers& Users, const TPanelReportParams& Params,
                                          const TReportLayout& Layout);
