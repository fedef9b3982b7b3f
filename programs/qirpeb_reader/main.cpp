// qirpeb_reader: downloads the memory of a QirPe (variant B) logger into measurement files.
#include "programs/reader_main.h"
#include "readers/ui/uReaderLanguage.h"

int main(int argc, char** argv)
{
    return RunReaderProgram(argc, argv, QirPeReaderProgram, QirPeReaderLanguageTable());
}
