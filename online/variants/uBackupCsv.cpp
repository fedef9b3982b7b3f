/*
 * Builds the CSV text for a measurement backup and puts it on disk. The text functions touch no
 * file: one makes the head, the other a record without its line end. The file class first replaces
 * the file with a head, then adds one line per call, reopening the file each time by the name it
 * stored. Create must therefore succeed before Append can.
 */
#include "online/variants/uBackupCsv.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/uAtomicFile.h"
#include "foundation/uCodePage.h"
#include "foundation/uFormat.h"

namespace online_qirxa {

namespace {
const char* const cEol = "\r\n";

// The file's numbers always carry ".", whatever the program's settings say.
const TFormatSettings& FileFormat()
{
    static const TFormatSettings f = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        s.DateSeparator = '-';
        s.TimeSeparator = ':';
        return s;
    }();
    return f;
}
} // namespace

std::string BackupCsvHead(const std::string& sProgram, const std::string& sVersion, double Created,
                          const std::vector<TBackupColumn>& Columns)
{
    // The time column comes first, so two curves give "TIME;a;b", the same field count as a record
    // with two values.
    std::string modul = "NAME", channel = "TIME", unit = "s";
    for (const TBackupColumn& c : Columns) {
        modul += ";" + c.sModulName;
        channel += ";" + c.sChannelName;
        unit += ";" + c.sUnitName;
    }
    std::string s;
    auto line = [&s](const std::string& l) { s += l + cEol; };
    line("*CREATOR");
    line(sProgram + ";[V" + sVersion + "]");
    line("");
    // The section name is spelled as the files written so far have it.
    line("*STARTIME");
    // In these format strings "nn" is minutes, since "mm" means the month.
    line(FormatDateTime("yyyy-mm-dd", Created, FileFormat()) + ";" + FormatDateTime("hh:nn:ss", Created, FileFormat()) +
         ";");
    line("");
    line("*MODUL");
    line(modul);
    line("");
    line("*CHANNEL");
    line(channel);
    line("");
    line("*UNIT");
    line(unit);
    line("");
    line("*DATA");
    return s;
}

std::string BackupCsvRecord(double Seconds, const std::vector<std::optional<std::string>>& Values)
{
    std::string s = FormatFloat("0.0", Seconds, FileFormat());
    // An invalid value still gets its ";", so later values stay in their columns: 3 s with "1.5",
    // none, "2" gives "3.0;1.5;;2".
    for (const auto& v : Values) s += ";" + v.value_or("");
    return s;
}

void TBackupCsv::Create(const std::string& sFile, const std::string& sHead)
{
    TAtomicFile f(sFile);
    const std::string bytes = Utf8ToCharset(sHead, SystemTextCharset());
    f.Write(bytes.data(), bytes.size());
    f.Commit();
    // Set last, so if a step above throws, the earlier name stays.
    FFile = sFile;
}

bool TBackupCsv::Append(const std::string& Line)
{
    if (FFile.empty()) return false;
    // Without O_CREAT a file deleted meanwhile makes this fail instead of starting a new one
    // without a head.
    const int fd = ::open(FFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string bytes = Utf8ToCharset(Line, SystemTextCharset()) + cEol;
    bool ok = true;
    // A write may take only part of the bytes; the loop goes on from there and repeats a call
    // broken off by a signal.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The call stands before "&& ok" so that sync and close run even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

} // namespace online_qirxa
