#pragma once
// Per-user folders the programs keep their state in: the settings store, the
// documents folder (default data folder) and the private runtime folder that
// holds the program-to-program sockets.
#include <string>

// $QIR_CONFIG_HOME, else $XDG_CONFIG_HOME/tavorindo, else ~/.config/tavorindo.
// No trailing delimiter. Read anew on every call (tests change the environment).
std::string QirConfigHome();

// The user's documents folder: XDG_DOCUMENTS_DIR of the environment or of
// user-dirs.dirs, else $HOME/Documents. Empty when there is no home folder.
std::string UserDocumentsDir();

// A folder only the user can enter: $XDG_RUNTIME_DIR when it is a folder owned
// by the user with no access for others, else /tmp/qir-<uid> created with mode
// 0700 (refused when it exists with another owner, other rights or as a link).
// Empty when neither is available.
std::string PrivateRuntimeDir();

// The folder part of a path without trailing delimiter ("." for a bare name).
std::string FolderOf(const std::string& sPath);
