// qirwe_reader: downloads the memory of a QirWe logger into measurement files.
#include "programs/reader_main.h"
#include "readers/ui/uMainQirWe.h"
#include "readers/ui/uReaderLanguage.h"

int main(int argc, char** argv)
{
    return RunReaderProgram(argc, argv, QirWeReaderProgram, QirWeReaderLanguageTable(), CreateQirWeReaderWindow);
}
