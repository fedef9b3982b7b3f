// Test driver of the control panel's checksummed data file and users file:
//   qir_panel_probe sf-save FILE HEX                    prints the result code (0 saved, 4 not)
//   qir_panel_probe sf-load FILE                        prints the result code, a blank and the content as hex
//   qir_panel_probe user-add USERS NAME PASSWORD DAYS   prints 0 when the user was saved, 4 when the save
//                                                       failed, "refused NAME|PASSWORD|DAYS" when a rule refused it
//   qir_panel_probe login USERS NAME PASSWORD           prints the login result 1, 0, 2 or 255
//   qir_panel_probe log-serve DIR                       opens the logbook of this month in the audit folder
//                                                       DIR, serves the audit socket, prints its path on the
//                                                       first line and writes every line received until SIGTERM
//                                                       or SIGINT, then every line accepted before it
//   qir_panel_probe log-list DIR [YYYY-MM]              prints the entries of the month (default: this one),
//                                                       oldest first, one JSON object a line: timemark, user,
//                                                       program, msg, sn
// The result codes are those of the file (0 OK, 1 CRC wrong, 2 cannot read, 3 too short, 4 cannot write).
// A new user is active and restricted, his term starts now. The built-in
// administrator is checked against qir_install.ini beside this program (or the
// file named by QIR_INSTALL_CONFIG). Exit code 0, 1 when the logbook or the
// socket cannot be opened or an audit folder is refused (the reason and what
// to change on standard error) and when log-serve ends with entries it could
// not save (how many on standard error), 2 when the arguments are wrong. A month without a file lists nothing.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uLogging.h"
#include "panel/uLogServer.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityFile.h"
#include "panel/uSecurityLogbook.h"
#include "panel/uSecurityUsers.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qir_panel_probe sf-save FILE HEX\n"
                         "       qir_panel_probe sf-load FILE\n"
                         "       qir_panel_probe user-add USERS NAME PASSWORD DAYS\n"
                         "       qir_panel_probe login USERS NAME PASSWORD\n"
                         "       qir_panel_probe log-serve DIR\n"
                         "       qir_panel_probe log-list DIR [YYYY-MM]\n");
    return 2;
}

bool FromHex(const std::string& s, std::vector<uint8_t>& out)
{
    std::string h;
    for (char c : s)
        if (c != ' ') h += c;
    if (h.size() % 2) return false;
    for (std::size_t i = 0; i < h.size(); i += 2) {
        char* end = nullptr;
        std::string byte = h.substr(i, 2);
        long v = std::strtol(byte.c_str(), &end, 16);
        if (*end) return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

std::string ToHex(const std::vector<uint8_t>& b)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

std::string Json(const std::string& s)
{
    std::string o = "\"";
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            o += '\\';
            o += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        } else {
            o += ch;
        }
    }
    return o + "\"";
}

volatile sig_atomic_t gStop = 0;

void OnTerm(int)
{
    gStop = 1;
}

int LogServe(const std::string& sDir)
{
    TSecurityLogbook logbook(sDir);
    const TAuditFolderState folder = PrepareAuditFolder(sDir, false);
    if (folder != afReady || !logbook.Open(Now())) {
        const std::string why = folder != afReady ? AuditFolderReason(folder, sDir) : logbook.OpenFailure();
        std::fprintf(stderr, "%s\n", Format(rsAuditDirUnusable, {sDir, why}).c_str());
        return 1;
    }
    logbook.OnSaveFailed = [](const std::string& f) { std::fprintf(stderr, "cannot save %s\n", f.c_str()); };
    SetActiveLogbook(&logbook, true);
    TLogServer server(LogbookAddLine);
    std::string err;
    const std::string socket = AuditSocketPath(err);
    if (socket.empty() || !server.Listen(socket, err)) {
        std::fprintf(stderr, "cannot listen: %s\n", err.c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnTerm; // no SA_RESTART: the wait ends at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::printf("%s\n", server.Path().c_str());
    std::fflush(stdout);
    while (!gStop) {
        TSecurityLogbook::THold hold(&logbook);
        server.Poll(200);
    }
    {
        // Every line accepted before the stop is saved, whatever the clients' budget.
        TSecurityLogbook::THold hold(&logbook);
        server.Drain(0);
    }
    SetActiveLogbook(nullptr);
    if (logbook.Unsaved() > 0) {
        std::fprintf(stderr, "%s\n", Format(rsLogLost, {logbook.FileName(), int(logbook.Unsaved())}).c_str());
        return 1;
    }
    return 0;
}

int LogList(const std::string& sDir, const std::string& sMonth)
{
    std::string file;
    if (sMonth.empty())
        file = LogbookFileName(sDir, Now());
    else if (!LogbookFileNameOf(sDir, sMonth, file))
        return Usage();
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return 0;
    std::vector<TLogEntry> entries;
    const TResSF r = LoadLogbookFile(file, entries);
    if (r != cSF_OK) {
        std::fprintf(stderr, "cannot read %s (%d)\n", file.c_str(), r);
        return 1;
    }
    for (const TLogEntry& e : FilteredEntries(entries, TLogFilter(), false))
        std::printf("{\"timemark\":%s,\"user\":%s,\"program\":%s,\"msg\":%s,\"sn\":%s}\n",
                    Json(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", e.Timemark)).c_str(), Json(e.User).c_str(),
                    Json(e.Program).c_str(), Json(e.Msg).c_str(), Json(e.SN).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return Usage();
    if (const char* cfg = std::getenv("QIR_INSTALL_CONFIG")) SetInstallConfigFile(cfg);
    const std::string& cmd = a[0];
    if (cmd == "sf-save" && a.size() == 3) {
        std::vector<uint8_t> bytes;
        if (!FromHex(a[2], bytes)) return Usage();
        TSecurityFile f;
        f.Write(bytes.data(), bytes.size());
        std::printf("%d\n", f.Save(a[1]));
        return 0;
    }
    if (cmd == "sf-load" && a.size() == 2) {
        TSecurityFile f;
        TResSF r = f.Load(a[1]);
        std::printf("%d %s\n", r, ToHex(f.Bytes()).c_str());
        return 0;
    }
    if (cmd == "user-add" && a.size() == 5) {
        TUserData d;
        d.Name = a[2];
        d.NewPW = a[3];
        d.State = 1;
        if (a[4].empty() || a[4].find_first_not_of("0123456789") != std::string::npos || a[4].size() > 5)
            return Usage();
        TSecurityUsers users(a[1]);
        users.Open();
        if (!IsAvailableUserName(users, d.Name)) {
            std::printf("refused NAME\n");
        } else if (!IsAcceptablePassword(d.NewPW, d)) {
            std::printf("refused PASSWORD\n");
        } else if (!IsValidDaysText(a[4], d.ValidDays)) {
            std::printf("refused DAYS\n");
        } else {
            users.InsertUser(d);
            std::printf("%d\n", users.LastSaveResult());
        }
        return 0;
    }
    if (cmd == "login" && a.size() == 4) {
        TSecurityUsers users(a[1]);
        users.Open();
        std::printf("%d\n", users.IsValidLogin(a[2], a[3]));
        return 0;
    }
    if (cmd == "log-serve" && a.size() == 2) return LogServe(a[1]);
    if (cmd == "log-list" && (a.size() == 2 || a.size() == 3)) return LogList(a[1], a.size() == 3 ? a[2] : "");
    return Usage();
}
