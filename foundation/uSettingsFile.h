#pragma once
// Settings, template and display-settings files are read whole into memory:
// only a regular file of at most 16 MiB is read. Anything else (a device, a
// FIFO, a folder, a larger file) is refused with its reason and reads as a
// missing file, so the program goes on with its defaults.
#include <cstddef>
#include <string>

inline constexpr std::size_t cMaxSettingsFileSize = 16u << 20;
// The reasons of a refusal (*Why).
inline constexpr const char* cSettingsFileTooLarge = "file too large";
inline constexpr const char* cSettingsFileNotAFile = "not a file";

enum class TSettingsFileRead {
    Ok,         // Text holds the file
    Missing,    // no such file, or it cannot be opened or read (*Why: the system's reason then)
    Refused,    // not a regular file or too large: *Why says which
};

// Reads the whole file into Text (emptied unless Ok). A refusal is also
// reported on the standard error, naming the file and the reason.
TSettingsFileRead ReadSettingsFile(const std::string& sFileName, std::string& Text, std::string* Why = nullptr);
