#pragma once
// Program-wide settings and shared texts, fixed at start-up by InitGlobal and Main.

#include <QString>

namespace vrm {

inline QString gAppPath;     // the program folder (folder of the executable)
inline QString gExeName;     // the executable's file name without extension

inline QString gINIFile;     // full path of the settings file ZKPARAM.INI
inline QString gLogFile;     // full path of the activity log
inline QString gErrFile;     // full path of the error log
inline QString gCustName;    // customer name in the report page header
inline QString gCalendar;    // date format code for showing and typing dates
inline QString gDateSep;     // separator between year, month and day
inline QString gLogoFile;    // picture for the report pages ("" for none)
inline QString gUserID;      // current user's ID
inline QString gComputerName;  // the workstation's name
inline QString gAmtFmt;      // number picture for amounts
// How dates are quoted in SQL text: "'" from the settings, then "#" or the marker "TO_DATE"
// once the connection's dialect is known.
inline QString gDateQuot;
inline QString gReportStatements;  // "PerCell": the reports' figures from a statement per store and material

}  // namespace vrm
