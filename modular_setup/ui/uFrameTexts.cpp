/*
 * Pairs the texts of the frame head, the unknown-module notice and the password dialog with their
 * German and English wording, and hands the static table out as a span.
 */
#include "modular_setup/ui/uFrameTexts.h"

#include "modular_setup/ui/uBaseFrame.h"
#include "modular_setup/ui/uPasswordDlg.h"

namespace modsetup {

namespace {
// TBaseFrame::ShowData joins the three rsUnknownModule texts as lines of one label, so they must
// read as one message.
const language1v1::TLanguageRes cTexts[] = {
    {&rsBtnDefault, "Defaultwerte", "Default values"},
    {&rsLModName, "Modul Name:", "Module name:"},
    {&rsLModAddr, "Adresse:", "Address:"},
    {&rsLModVer, "Version", "Version"},
    {&rsUnknownModule1, "Unbekanntes Modul!", "Unknown module!"},
    {&rsUnknownModule2, "Bitte benützen Sie eine neuere Version", "Please use an updated version"},
    {&rsUnknownModule3, "des QIR Setup Programms. ->", "of the QIR setup program. ->"},
    {&rsPwdCaption, "Paßwort-Dialog", "Password dialog"},
    {&rsPwdPrompt, "Bitte Passwort (max. 5 Zeichen) eingeben :", "Please enter the password (max. 5 characters) :"},
    {&rsPwdOK, "&OK", "&OK"},
    {&rsPwdCancel, "&Abbrechen", "&Cancel"},
};
} // namespace

std::span<const language1v1::TLanguageRes> FrameBaseTexts() { return cTexts; }

} // namespace modsetup
