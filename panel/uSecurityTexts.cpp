/*
 * Supplies the wording of the login, the user administration and the messages about the users file
 * in German, English and French. Each string starts out with its German text, and the table
 * further down ties its address to one text per language, the German one repeated.
 * SecurityLanguageTable hands that table to the language code. A change to a German text therefore
 * has to be made in two places, and a new string needs its declaration in the header, its
 * definition and its table row.
 */
#include "panel/uSecurityTexts.h"

TResString rsLoginCaption("Anmeldung");
TResString rsLoginUser("Benutzername");
TResString rsPassword("Passwort");
// More than a caption: GetInitialName returns this text while there is no users file, and
// IsValidLogin takes a user name equal to it as the first start. It must not be empty in any
// language, because an empty user name is not accepted there.
TResString rsInitialName("Bitte OK drücken");
TResString rsUsersCaption("Benutzer - Administration");
TResString rsPrintMenu("Drucken");
TResString rsPrintSetup("Einstellungen..");
TResString rsPrintPreview("Vorschau..");
TResString rsFieldUser("Benutzer");
TResString rsFieldState("Status");
TResString rsStateActive("aktiv");
TResString rsStateInactive("inaktiv");
TResString rsFieldPrivilege("Privileg");
TResString rsPrivAdmin("Administrator");
TResString rsPrivRestricted("eingeschränkt");
TResString rsFieldValidTill("Passwort gültig bis");
TResString rsFieldValidDays("Gültigkeit in Tagen");
TResString rsDlgName("Name");
TResString rsDlgNewPassword("Neues Passwort");
TResString rsDlgConfirm("Bestätigung des Passwortes");
TResString rsDlgDays("Passwortgültigkeit (in Tagen)");
// The ampersand marks the access key, which differs by language: S in German, C in English, F in
// French.
TResString rsBtnCloseUsers("&Schließen");
// The record navigator's buttons.
TResString rsNavFirst("Erster");
TResString rsNavPrior("Vorheriger");
TResString rsNavNext("Nächster");
TResString rsNavLast("Letzter");
TResString rsNavInsert("Einfügen");
TResString rsNavDelete("Löschen");
TResString rsNavEdit("Bearbeiten");
// The first %s is the users file, the second the name it will be kept under. Every translation
// must keep both placeholders in this order.
TResString rsUsersFileDamaged("Die Benutzerdatei [%s] ist beschädigt oder nicht lesbar !\r\n"
                              "Sie wird beim nächsten Speichern als [%s] aufbewahrt. Bis dahin kann sich nur "
                              "der Administrator QirAdmin anmelden.");
// The second sentence holds because TSecurityUsers::Commit puts the old records back when a save
// fails.
TResString rsUsersFileNotSaved("Die Benutzerdatei [%s] konnte nicht gespeichert werden !\r\n"
                               "Die Änderung wurde nicht übernommen.");

namespace {
// The columns are the string's address, then English, German and French. They are filled by
// position, so two swapped texts would still compile and show up under the wrong language.
const TLanguageRes cTable[] = {
    {&rsLoginCaption, "Login", "Anmeldung", "Connexion"},
    {&rsLoginUser, "User name", "Benutzername", "Nom utilisateur"},
    {&rsPassword, "Password", "Passwort", "Mot de passe"},
    {&rsInitialName, "Please press OK", "Bitte OK drücken", "Appuyez OK SVP"},
    {&rsUsersCaption, "User administration", "Benutzer - Administration", "Gestion utilisateur"},
    {&rsPrintMenu, "Print", "Drucken", "Imprimer"},
    {&rsPrintSetup, "Settings..", "Einstellungen..", "Paramètres.."},
    {&rsPrintPreview, "Preview..", "Vorschau..", "Aperçu avant impression.."},
    {&rsFieldUser, "User", "Benutzer", "Utilisateur"},
    {&rsFieldState, "State", "Status", "État"},
    {&rsStateActive, "active", "aktiv", "actif"},
    {&rsStateInactive, "inactive", "inaktiv", "inactif"},
    {&rsFieldPrivilege, "Privilege", "Privileg", "Privilège"},
    {&rsPrivAdmin, "administrator", "Administrator", "administrateur"},
    {&rsPrivRestricted, "restricted", "eingeschränkt", "limité"},
    {&rsFieldValidTill, "Password valid till", "Passwort gültig bis", "Mot de passe valide jusqu’au"},
    {&rsFieldValidDays, "Term of validity", "Gültigkeit in Tagen", "Validité (jours)"},
    {&rsDlgName, "Name", "Name", "Nom"},
    {&rsDlgNewPassword, "New password", "Neues Passwort", "Nouveau mot de passe"},
    {&rsDlgConfirm, "Confirm password", "Bestätigung des Passwortes", "Confirmer le mot de passe"},
    {&rsDlgDays, "Term of validity (days)", "Passwortgültigkeit (in Tagen)", "Validité (jours)"},
    {&rsBtnCloseUsers, "&Close", "&Schließen", "&Fermer"},
    {&rsNavFirst, "First", "Erster", "Premier"},
    {&rsNavPrior, "Prior", "Vorheriger", "Précédent"},
    {&rsNavNext, "Next", "Nächster", "Suivant"},
    {&rsNavLast, "Last", "Letzter", "Dernier"},
    {&rsNavInsert, "Insert", "Einfügen", "Insérer"},
    {&rsNavDelete, "Delete", "Löschen", "Supprimer"},
    {&rsNavEdit, "Edit", "Bearbeiten", "Modifier"},
    {&rsUsersFileDamaged,
     "The users file [%s] is damaged or cannot be read!\r\nIt will be kept as [%s] at the next save. Until then "
     "only the administrator QirAdmin can log in.",
     "Die Benutzerdatei [%s] ist beschädigt oder nicht lesbar !\r\nSie wird beim nächsten Speichern als [%s] "
     "aufbewahrt. Bis dahin kann sich nur der Administrator QirAdmin anmelden.",
     "Le fichier des utilisateurs [%s] est endommagé ou illisible !\r\nIl sera conservé sous [%s] lors du "
     "prochain enregistrement. Jusque-là, seul l’administrateur QirAdmin peut se connecter."},
    {&rsUsersFileNotSaved, "The users file [%s] could not be saved!\r\nThe change was not made.",
     "Die Benutzerdatei [%s] konnte nicht gespeichert werden !\r\nDie Änderung wurde nicht übernommen.",
     "Le fichier des utilisateurs [%s] n’a pas pu être enregistré !\r\nLa modification n’a pas été effectuée."},
};
} // namespace

// The span points into a table with static storage, so it stays valid after the return, and its
// length follows the number of rows.
std::span<const TLanguageRes> SecurityLanguageTable()
{
    return cTable;
}
