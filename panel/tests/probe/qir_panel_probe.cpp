// Test driver of the control panel's checksummed data file and users file:
//   qir_panel_probe sf-save FILE HEX                    prints the result code (0 saved, 4 not)
//   qir_panel_probe sf-load FILE                        prints the result code, a blank and the content as hex
//   qir_panel_probe user-add USERS NAME PASSWORD DAYS   prints 0 when the user was saved, 4 when the save
//                                                       failed, "refused NAME|PASSWORD|DAYS" when a rule refused it
//   qir_panel_probe login USERS NAME PASSWORD           prints the login result 1, 0, 2 or 255
// The result codes are those of the file (0 OK, 1 CRC wrong, 2 cannot read, 3 too short, 4 cannot write).
// A new user is active and restricted, his term starts now. The built-in
// administrator is checked against qir_install.ini beside this program (or the
// file named by QIR_INSTALL_CONFIG). Exit code 0, or 2 when the arguments are wrong.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/uInstallConfig.h"
#include "panel/uSecurityFile.h"
#include "panel/uSecurityUsers.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qir_panel_probe sf-save FILE HEX\n"
                         "       qir_panel_probe sf-load FILE\n"
                         "       qir_panel_probe user-add USERS NAME PASSWORD DAYS\n"
                         "       qir_panel_probe login USERS NAME PASSWORD\n");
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
    return Usage();
}
