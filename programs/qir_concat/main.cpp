// qir_concat: joins measurement files of one logger into one file on one time
// base, channels matched by module, channel name, unit and logger name. It has
// no command line.
#include "tools/common/ui/uToolWindow.h"
#include "tools/concat/ui/uMain.h"

int main(int argc, char** argv)
{
    toolui::TToolStart s;
    s.sSettingsName = "qir_concat.exe";
    s.LanguageTable = ConcatLanguageTable();
    s.sTitle = "Concat ";
    return toolui::RunToolWindow<concatui::TForm1>(argc, argv, s, [] { return new concatui::TForm1; });
}
