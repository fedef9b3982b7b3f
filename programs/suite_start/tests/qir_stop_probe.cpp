// A program of the suite, started as every program starts, whose message loop
// is then blocked for good: it is writing OUT (its writer's hidden temporary
// file and lock are there), holds the name OUT_2 reserved, and, once it is
// stuck, puts READY beside them. Only the stop watchdog can end it.
//
//   qir_stop_probe OUT READY
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/ui/uStartup.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uFiles1V1.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    static std::string out = argv[1], ready = argv[2];
    TStartOptions o;
    o.sSettingsName = "qir_stop_probe";
    o.CreateForms = [] {
        auto* w = new QWidget;
        w->resize(300, 200);
        w->show();
        QTimer::singleShot(0, w, [] {
            static TAtomicFile file(out);
            file.Write("half", 4);
            static TFileNameReservation name;
            name.Reserve(out + "_2");
            std::ofstream(ready) << "stuck\n";
            // A lock inside the toolkit, a thread that never came: nothing
            // of the program answers from here on.
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        });
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
