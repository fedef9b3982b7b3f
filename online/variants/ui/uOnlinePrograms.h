#pragma once
// The five CRC-8 online programs on the one window: a build's record gives
// its model objects, its job thread, the model the window reads and the
// window itself (the QirXa window for QirXa).
#include <memory>

#include "online/variants/uOnlineBuild.h"
#include "online/ui/uOnlineMain.h"

namespace online {

// Makes the build's model objects (as the window's FormCreate does) and the
// parts of its window.
TOnlineParts OnlineBuildParts(const TOnlineBuildConfig& Build);
// The build's main window on those parts.
std::unique_ptr<TForm1> NewOnlineWindow(const TOnlineBuildConfig& Build, QWidget* parent = nullptr);
// The start block of a program: settings of the build's section, language,
// the model unit's language flag, the window; several may run side by side.
int RunOnlineProgram(int argc, char** argv, TOnlineBuildId Id);

} // namespace online
