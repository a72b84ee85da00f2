#pragma once
// The site a run serves: where the program is installed and what the settings file chose.
// Made once at start-up (InitGlobal) and handed to what needs it; nothing changes it later.

#include "core/Calendar.h"

#include <QString>

namespace vrm {

struct Site {
    QString programFolder;  // the folder of the executable
    QString programName;    // the executable's file name without extension ("VRM604")
    QString settingsFile;   // full path of the settings file ZKPARAM.INI
    QString customerName;   // in the report page header
    DateFormat dates;       // how dates are shown and typed
    QString logoFile;       // picture for the report pages ("" for the built-in one)
    QString amountPicture;  // number picture for amounts ("#,##0" unless the settings say otherwise)
    // "PerCell": the reports' figures from a statement per store and material.
    QString reportStatements;
    // DefUserID of the settings, else the login name: the user until the menu's hand-over
    // names one.
    QString defaultUser;
    QString computerName;  // the workstation's name
};

}  // namespace vrm
