/*
 * Pairs text resources with their German and English wording in one constant table and hands it
 * out as a span. The rows point at the resources themselves, and the table has static storage, so
 * the span stays valid as long as the program runs.
 */
#include "modular_setup/uSetupTexts.h"

#include "modular_setup/uSetupCommThread.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

namespace {
// The "%s" of the first row receives the address in GetValue, so both wordings need it.
const language1v1::TLanguageRes cTexts[] = {
    {&rsAddressNotFound, "EEPROM-Adresse $ \"%s\" nicht gefunden !", "EEPROM address $ \"%s\" not found !"},
    {&rsRecordActiveText, "Bitte zuerst den Record beenden.", "Please stop the record first."},
    {&rsRecordActiveCaption, "Record ist aktiv !", "Record is active !"},
    {&rsPromptDeletePassword, "falsches Passwort", "wrong password"},
    {&rsPasswordNotDeleted, "Das Passwort wird nicht gelöscht!", "The password is not deleted!"},
    {&rsPromptNewPassword, "geben Sie das neue Passwort ein", "enter the new password"},
    {&rsNoNewPassword, "Es wird kein neues Passwort geschrieben!", "No new password is written!"},
    {&rsNoInputCaption, "Keine Eingabe", "No input"},
    {&rsPasswordNotChanged, "Das Passwort wird nicht geändert!", "The password is not changed!"},
    {&rsDeviceChangedCaption, "Gerät gewechselt", "Device changed"},
};
} // namespace

std::span<const language1v1::TLanguageRes> SetupBaseTexts() { return cTexts; }

} // namespace modsetup
