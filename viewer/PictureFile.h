#pragma once
// The picture types of the chart export and the file names they are written
// under. The type the user chose in the save dialog decides both the picture
// written and its extension, whatever the typed name ends in.
#include <string>

// ckByExtension takes the kind from the file's extension (PictureKindOfName).
enum TChartPicture { ckByExtension, ckBmp, ckPng, ckJpeg, ckSvg };

// The kind a file's extension names, in any case: ".png", ".svg", the JPEG
// extensions ".jpg", ".jpeg", ".jpe" and ".jfif", and a bitmap for any other.
TChartPicture PictureKindOfName(const std::string& sFile);

// The name a picture of Kind is written under: sFile itself when its
// extension is one of Kind's, else sFile with Kind's own extension (".bmp",
// ".png", ".jpg", ".svg") appended: "chart" and "chart.jpg" chosen as PNG are
// written as "chart.png" and "chart.jpg.png". ckByExtension keeps sFile.
std::string PictureFileName(const std::string& sFile, TChartPicture Kind);
