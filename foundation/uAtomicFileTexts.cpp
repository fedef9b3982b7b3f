/*
 * Defines the replaceable texts for files that cannot be written, opened or read, and the table of
 * their translations. Each object starts with the wording given here, and a row of cRows points at
 * it by address. AtomicFileLanguageTable lends out the rows, through which a language change
 * reaches the very objects the callers read. A new text therefore needs its definition, its
 * declaration in the header and its row.
 */
#include "foundation/uAtomicFileTexts.h"

// The reasons do not name the file they are about: they read as a sentence after a message that
// does, such as rsSettingsNotSaved.
TResString rsAfNotRegular("It exists and is not a regular file.");
TResString rsAfWriteProtected("It is write-protected.");
TResString rsAfInUse("It is in use by another program.");
TResString rsAfInUseBy("It is in use by another program of the user %s.");
// Both places take the name of the file's owner, so a caller passes it twice.
TResString rsAfStickyOwner("It belongs to the user %s; in this folder only %s or the owner of the folder can replace it.");
TResString rsAfBeingWritten("It is being written by another program.");
TResString rsAfBeingWrittenBy("It is being written by another program (its lock file \"%s\" belongs to the user %s).");
TResString rsAfLockChanging("Its lock file keeps changing.");
TResString rsAfNoUnusedName("No unused name was found.");
TResString rsAfNotFileName("It is not a file name.");
TResString rsAfClosed("It is closed.");
// The file comes first, then a reason; with rsAfWriteProtected the message ends in "It is
// write-protected."
TResString rsSettingsNotSaved("The settings could not be saved in \"%s\": %s");
TResString rsSettingsUnreadable("It cannot be read.");
TResString rsQirFileBreaksOff("ERROR: The file [%s] breaks off after block %s: it is damaged or incomplete !");
TResString rsQirFileBreaksOffReason("It breaks off after block %s: it is damaged or incomplete.");

namespace {
// The English column repeats the constructor's wording, so going back to English restores it;
// change both together. A translation keeps the number and order of the %s, because values are
// filled in by position: in rsAfBeingWrittenBy the lock file comes before the user in all three
// languages. The German "Sie" stands for "die Datei" and the French "Il" for "le fichier".
const TLanguageRes cRows[] = {
    {&rsAfNotRegular, "It exists and is not a regular file.",
     "Sie ist vorhanden und keine reguläre Datei.",
     "Il existe et n’est pas un fichier ordinaire."},
    {&rsAfWriteProtected, "It is write-protected.",
     "Sie ist schreibgeschützt.",
     "Il est protégé en écriture."},
    {&rsAfInUse, "It is in use by another program.",
     "Sie wird von einem anderen Programm verwendet.",
     "Il est utilisé par un autre programme."},
    {&rsAfInUseBy, "It is in use by another program of the user %s.",
     "Sie wird von einem anderen Programm des Benutzers %s verwendet.",
     "Il est utilisé par un autre programme de l’utilisateur %s."},
    {&rsAfStickyOwner, "It belongs to the user %s; in this folder only %s or the owner of the folder can replace it.",
     "Sie gehört dem Benutzer %s; in diesem Ordner kann nur %s oder der Besitzer des Ordners sie ersetzen.",
     "Il appartient à l’utilisateur %s ; dans ce dossier, seul %s ou le propriétaire du dossier peut le remplacer."},
    {&rsAfBeingWritten, "It is being written by another program.",
     "Sie wird gerade von einem anderen Programm geschrieben.",
     "Il est en cours d’écriture par un autre programme."},
    {&rsAfBeingWrittenBy, "It is being written by another program (its lock file \"%s\" belongs to the user %s).",
     "Sie wird gerade von einem anderen Programm geschrieben (ihre Sperrdatei \"%s\" gehört dem Benutzer %s).",
     "Il est en cours d’écriture par un autre programme (son fichier de verrouillage \"%s\" appartient à l’utilisateur %s)."},
    {&rsAfLockChanging, "Its lock file keeps changing.",
     "Ihre Sperrdatei ändert sich ständig.",
     "Son fichier de verrouillage change sans cesse."},
    {&rsAfNoUnusedName, "No unused name was found.",
     "Es wurde kein freier Name gefunden.",
     "Aucun nom libre n’a été trouvé."},
    {&rsAfNotFileName, "It is not a file name.",
     "Das ist kein Dateiname.",
     "Ce n’est pas un nom de fichier."},
    {&rsAfClosed, "It is closed.",
     "Sie ist geschlossen.",
     "Il est fermé."},
    {&rsSettingsNotSaved, "The settings could not be saved in \"%s\": %s",
     "Die Einstellungen konnten nicht in \"%s\" gespeichert werden: %s",
     "Les paramètres n’ont pas pu être enregistrés dans \"%s\" : %s"},
    {&rsSettingsUnreadable, "It cannot be read.", "Sie kann nicht gelesen werden.", "Il ne peut pas être lu."},
    {&rsQirFileBreaksOff, "ERROR: The file [%s] breaks off after block %s: it is damaged or incomplete !",
     "FEHLER: Die Datei [%s] bricht nach Block %s ab: sie ist beschädigt oder unvollständig !",
     "ERREUR : Le fichier [%s] s’interrompt après le bloc %s : il est endommagé ou incomplet !"},
    {&rsQirFileBreaksOffReason, "It breaks off after block %s: it is damaged or incomplete.",
     "Sie bricht nach Block %s ab: sie ist beschädigt oder unvollständig.",
     "Il s’interrompt après le bloc %s : il est endommagé ou incomplet."},
};
} // namespace

// The span refers to cRows, which lives as long as the program; the caller does not own it.
std::span<const TLanguageRes> AtomicFileLanguageTable() { return cRows; }
