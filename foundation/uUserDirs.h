#pragma once
// Per-user folders the programs keep their state in: the settings store, the
// documents folder (default data folder) and the private runtime folder that
// holds the program-to-program sockets.
#include <string>

#include "foundation/uResString.h"

// The sentences of PrivateRuntimeDir's answer (the foundation's language table).
extern TResString rsRuntimeDirNone, rsRuntimeXdgUnset, rsRuntimeXdgNotPrivate, rsRuntimeDirOtherOwner,
    rsRuntimeDirNotPrivate, rsRuntimeDirNotMade, rsRuntimeDirWhatToDo;

// $QIR_CONFIG_HOME, else $XDG_CONFIG_HOME/tavorindo, else ~/.config/tavorindo.
// No trailing delimiter. Read anew on every call (tests change the environment).
// The account name of Uid, its number where the system knows no name.
std::string AccountName(unsigned Uid);

std::string QirConfigHome();

// The user's documents folder: XDG_DOCUMENTS_DIR of the environment or of
// user-dirs.dirs, else $HOME/Documents. Empty when there is no home folder.
std::string UserDocumentsDir();

// A folder only the user can enter: $XDG_RUNTIME_DIR when it is a folder owned
// by the user with no access for others, else /tmp/qir-<uid> created with mode
// 0700 (refused when it exists with another owner, other rights or as a link).
// Empty when neither is available; sWhy then says, in the current language,
// what is wrong with each and what to do (empty when a folder was found).
std::string PrivateRuntimeDir();
std::string PrivateRuntimeDir(std::string& sWhy);
// The same choice between given folders: sXdg the value of XDG_RUNTIME_DIR
// (empty when unset), sFallback the folder made when that one does not serve.
std::string PrivateRuntimeDirOf(const std::string& sXdg, const std::string& sFallback, std::string& sWhy);
// Why sDir is no folder that belongs to the user with no access for others
// (another account's, open to others, a link, missing), as a sentence in
// the current language naming it; empty when it is one.
std::string PrivateFolderProblem(const std::string& sDir);

// The folder part of a path without trailing delimiter ("." for a bare name).
std::string FolderOf(const std::string& sPath);
