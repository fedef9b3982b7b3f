/*
 * Turns a build's configuration record into a running online program. RunOnlineProgram fills the
 * start options and passes them to RunQirProgram; the CreateForms function in them calls
 * NewOnlineWindow, which gets the parts from OnlineBuildParts and chooses the window class. Except
 * for QirXa, making the parts also replaces global model objects, so pointers to those of an
 * earlier call must not be kept.
 */
#include "online/variants/ui/uOnlinePrograms.h"

#include "device/uQirID.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "device/uSetupCommThreadQirWe.h"
#include "device/uSetupCommThreadQirXa.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "online/variants/ui/uOnlineBuildTexts.h"
#include "online/variants/ui/uQirXaOnline.h"
#include "online/variants/uOnlineDevices.h"

namespace online {

// Copies the plain settings of the record, then sets what depends on the model: the job thread,
// the device and, for QirXa, the channel list.
TOnlineParts OnlineBuildParts(const TOnlineBuildConfig& Build)
{
    TOnlineParts p;
    p.sTitle = Build.sTitle;
    p.sCaptionPrefix = Build.sCaptionPrefix;
    p.ScanJob = Build.ScanJob;
    p.PollJob = Build.PollJob;
    p.Classes = Build.Classes;
    p.SettingsBuild = Build.SettingsBuild;
    p.sSettingsSection = Build.sSettingsSection;
    p.bAutostartSetting = Build.bAutostartSetting;
    p.bHideFastestRate = Build.bHideFastestRate;
    switch (Build.Id) {
    case TOnlineBuildId::QirTa:
    case TOnlineBuildId::QirSu:
        // Two objects: the logger's settings and values, and the identity each job meets.
        qirta::RegisterQirTaModel();
        // This setting belongs to the class, not to an object, and is made before
        // CreateQirTaGlobals creates the objects.
        qirta::TQirTa::SetAnalogGapChannels(false);
        QirList().Clear();
        qirta::CreateQirTaGlobals(QirList());
        p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
            return new TSetupCommThread_QirTa(h, nullptr, port);
        };
        // The device gets a function instead of the pointer, so QirTaImage is read when that
        // function is called and not here.
        p.Device = std::make_shared<TCrc8ModelDevice<qirta::TQirTa>>([] { return qirta::QirTaImage; },
                                                                     Build.ChannelCount);
        break;
    case TOnlineBuildId::QirPeB:
        qirpe::RegisterQirPeModel();
        QirList().Clear();
        qirpe::CreateQirPeGlobals(QirList());
        // Both globals are dereferenced when a job thread is made, so they have to be set by then.
        p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
            return new TSetupCommThread_QirPeB(h, nullptr, port, *qirpe::QirPeImage, *qirpe::QirPeDevice);
        };
        p.Device = std::make_shared<TCrc8ModelDevice<qirpe::TQirPe>>(
            [] { return qirpe::QirPeImage; }, Build.ChannelCount, [](qirpe::TQirPe& m) { return m.IsExtended(); });
        break;
    case TOnlineBuildId::QirWe: {
        // One object, the active one, read whole at the first job.
        qirwe::QirWeList().Clear();
        // The list takes the object over; m and CurrentQirWe merely point to it. CurrentQirWe
        // therefore has to be set anew after each Clear.
        qirwe::TQir* m = qirwe::QirWeList().Add(std::make_unique<qirwe::TQir>());
        m->bNEW = true;
        qirwe::CurrentQirWe = m;
        p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
            return new qirwe::TSetupCommThread_QirWe(h, nullptr, port);
        };
        p.Device = std::make_shared<TQirWeDevice>([] { return qirwe::CurrentQirWe; }, Build.ChannelCount);
        break;
    }
    case TOnlineBuildId::QirXa:
        // The system object exists from the start.
        p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
            return new qirxa::TSetupCommThread_QirXa(h, nullptr, port);
        };
        p.Device = std::make_shared<TQirXaDevice>();
        p.NewChannelList = [](bool bOwns) { return std::make_unique<online_qirxa::TChannelList>(bOwns); };
        break;
    }
    return p;
}

std::unique_ptr<TForm1> NewOnlineWindow(const TOnlineBuildConfig& Build, QWidget* parent)
{
    TOnlineParts p = OnlineBuildParts(Build);
    if (Build.Id != TOnlineBuildId::QirXa) return std::make_unique<TForm1>(std::move(p), parent);
    // The cast holds because OnlineBuildParts makes a TQirXaDevice for this Id. The pointer is
    // taken before p is moved from.
    auto device = std::static_pointer_cast<TQirXaDevice>(p.Device);
    return std::make_unique<TQirXaForm>(std::move(p), device, Build.ResetJob, parent);
}

int RunOnlineProgram(int argc, char** argv, TOnlineBuildId Id)
{
    // Static, so that the CreateForms function can use it without a capture and after this call's
    // locals are gone. It is filled once, with the Id of the first call, so a process can run one
    // build only.
    static const TOnlineBuildConfig build = OnlineBuildConfig(Id);
    TStartOptions o;
    o.sSettingsName = build.sSettingsSection;
    o.Usage = {"[r:o p:<port> [n:<description>]]"};
    o.LanguageTable = OnlineLanguageTable(Id);
    o.SingleInstance = TStartOptions::siNever;
    o.sInstanceTitle = build.sAppTitle;
    // The window writes its settings when it closes.
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        UpdateLanguageFlag();
        InstallQtSynchronize();
        TForm1* w = NewOnlineWindow(build).release();
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}

} // namespace online
