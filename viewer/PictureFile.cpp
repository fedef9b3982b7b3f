/*
 * Matches picture kinds and file names in both directions by comparing the lower-cased extension,
 * without opening the file.
 */
#include "viewer/PictureFile.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uIniReader.h"

#include <initializer_list>

namespace {

std::string LowerExt(const std::string& sFile) { return LowerAscii(GetFileExt(sFile)); }

// Compares exactly, so ext must come lower-cased and with its dot, as LowerExt's callers pass it.
bool IsJpegExt(const std::string& ext)
{
    for (const char* e : {".jpg", ".jpeg", ".jpe", ".jfif"})
        if (ext == e) return true;
    return false;
}

} // namespace

TChartPicture PictureKindOfName(const std::string& sFile)
{
    const std::string ext = LowerExt(sFile);
    if (ext == ".png") return ckPng;
    if (ext == ".svg") return ckSvg;
    if (IsJpegExt(ext)) return ckJpeg;
    return ckBmp;
}

std::string PictureFileName(const std::string& sFile, TChartPicture Kind)
{
    if (Kind == ckByExtension) return sFile;
    // Lower case serves the comparison only: "Chart.PNG" as ckPng comes back as typed.
    const std::string ext = LowerExt(sFile);
    // a name typed with a final dot ("chart.") takes the extension after it
    const std::string base = ext == "." ? sFile.substr(0, sFile.size() - 1) : sFile;
    switch (Kind) {
    case ckPng: return ext == ".png" ? sFile : base + ".png";
    case ckSvg: return ext == ".svg" ? sFile : base + ".svg";
    case ckJpeg: return IsJpegExt(ext) ? sFile : base + ".jpg";
    // Of the named kinds only ckBmp gets here, since ckByExtension has already returned.
    default: return ext == ".bmp" ? sFile : base + ".bmp";
    }
}
