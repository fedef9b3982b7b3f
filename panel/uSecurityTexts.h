#pragma once
// Texts of the users file, the login and the user dialogs, and their language table.
#include <span>

#include "foundation/uLanguage1V2.h"

extern TResString rsLoginCaption, rsLoginUser, rsPassword, rsInitialName;
extern TResString rsUsersCaption, rsPrintMenu, rsPrintSetup, rsPrintPreview;
extern TResString rsFieldUser, rsFieldState, rsStateActive, rsStateInactive;
extern TResString rsFieldPrivilege, rsPrivAdmin, rsPrivRestricted;
extern TResString rsFieldValidTill, rsFieldValidDays;
extern TResString rsDlgName, rsDlgNewPassword, rsDlgConfirm, rsDlgDays, rsBtnCloseUsers;
extern TResString rsNavFirst, rsNavPrior, rsNavNext, rsNavLast, rsNavInsert, rsNavDelete, rsNavEdit;
extern TResString rsUsersFileDamaged, rsUsersFileNotSaved;

std::span<const TLanguageRes> SecurityLanguageTable();
