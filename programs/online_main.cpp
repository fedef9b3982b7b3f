// The online programs of the small loggers and of the QirXa radio system:
// qirpeb_online, qirsu_online, qirta_online, qirwe_online and qirxa_online.
// Each program's target names its build (QIR_ONLINE_BUILD). They show a
// connected logger's live values as a chart and a value grid and save them
// as a measurement file; "r:o" with "p:" scans the logger on that port at once.
#include "online/variants/ui/uOnlinePrograms.h"

#ifndef QIR_ONLINE_BUILD
#error "the program's target names its build"
#endif

int main(int argc, char** argv)
{
    return online::RunOnlineProgram(argc, argv, online::TOnlineBuildId::QIR_ONLINE_BUILD);
}
