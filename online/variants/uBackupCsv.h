#pragma once
// The CSV backup of the QirXa online program: a head of sixteen lines made
// when the view starts, then one record per poll that had a valid value.
// Text in the character set of the user's locale (UTF-8 on a usual desktop,
// SystemTextCharset), lines end in CR LF, fields separated by ";", numbers
// with ".".
// The file stays closed between records, so what was written survives a crash
// of the program.
#include <optional>
#include <string>
#include <vector>

namespace online_qirxa {

struct TBackupColumn {
    std::string sModulName, sChannelName, sUnitName;
};

// The head: creator (program file name and version), the moment of creation,
// module, channel and unit rows, "*DATA". Texts are UTF-8 here.
std::string BackupCsvHead(const std::string& sProgram, const std::string& sVersion, double Created,
                          const std::vector<TBackupColumn>& Columns);
// A record: the time in seconds as "0.0", then per curve ";" and its value
// text, an empty field for a value that was not valid. No line end.
std::string BackupCsvRecord(double Seconds, const std::vector<std::optional<std::string>>& Values);

class TBackupCsv {
public:
    // Writes the head into sFile (an existing file is replaced); EFCreateError
    // or EWriteError when that fails.
    void Create(const std::string& sFile, const std::string& sHead);
    // Appends Line and CR LF; false when the file cannot be opened or written.
    bool Append(const std::string& Line);
    const std::string& FileName() const { return FFile; }

private:
    std::string FFile;
};

} // namespace online_qirxa
