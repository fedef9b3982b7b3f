// Test driver of the card tool's worker:
//   qir_cardtool_job check|clear|create IMAGE [CARD_FOLDER] [s:N]
// runs the drive search on IMAGE (a FAT volume image, read only) and then the
// command, with the card's files in CARD_FOLDER (clear and create need it;
// check without it reads "qir.cfg" from the image). Whatever the command
// writes or deletes in CARD_FOLDER is made on IMAGE as well (with mtools), so
// the image shows what a mounted card would. Prints the result code (1 done,
// 2 error) and the text of the box the tool would show.
#include <cstdio>
#include <cstring>
#include <string>

#include "readers/cardtool/tests/CardMirror.h"
#include "readers/cardtool/uCmdThread.h"

using namespace cardtool;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qir_cardtool_job check|clear|create IMAGE [CARD_FOLDER] [s:N]\n");
        return 2;
    }
    const std::string sCmd = argv[1];
    const int cmd = sCmd == "check" ? cmdCHECK : sCmd == "clear" ? cmdDELETE : sCmd == "create" ? cmdCREATE : -1;
    std::string sImage = argv[2], sFolder;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 2 && (a.rfind("s:", 0) == 0 || a.rfind("S:", 0) == 0)) SwitchUnits = ParseSwitchUnits(a.substr(2));
        else if (sFolder.empty()) sFolder = a;
    }
    if (cmd < 0 || (cmd != cmdCHECK && sFolder.empty())) {
        std::fprintf(stderr, "usage: qir_cardtool_job check|clear|create IMAGE [CARD_FOLDER] [s:N]\n");
        return 2;
    }
    DeviceList.Source = [sImage, sFolder] {
        TDeviceCandidate c;
        c.sPath = sImage;
        c.sRoot = sFolder;
        c.sFsType = "vfat";
        c.bRemovable = true;
        c.DevType = 2;
        return std::vector<TDeviceCandidate>{c};
    };
    if (!sFolder.empty())
        SetCardFilesFactory([sImage, sFolder](const TDevice&) {
            return std::make_unique<cardtest::TMirroredCardFiles>(sImage, sFolder);
        });
    TCmdThread::TResult r = TCmdThread(0, cmdFIND).RunCommand();
    if (r.Code == tmDONE && DriveList.count() == 0) r = {tmERROR, rsNoDriveFound};
    if (r.Code == tmDONE) {
        SelectedDrive = 0;
        r = TCmdThread(0, cmd).RunCommand();
        if (r.Code == tmDONE) r.Text = cmd == cmdCHECK ? rsCheckDone.Text() : cmd == cmdDELETE ? rsClearDone.Text() : rsCreateDone.Text();
    }
    std::printf("%d %s\n", r.Code, r.Text.c_str());
    return r.Code == tmDONE ? 0 : 1;
}
