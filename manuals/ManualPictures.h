// The pictures of a manual: "shots/<name>.png" is taken from the folder the
// picture script wrote for the manual's language, any other name from the
// manual's own folder.
#pragma once

#include <QString>

class QTextDocument;

struct TPictureSpace {
    double Width96;  // the text width, in pixels at 96 dpi
    double Height96; // the tallest a picture may be, in pixels at 96 dpi
};

// The most pixels per inch a picture is printed at: a window's 8-point text
// stays about 5 points high on paper.
constexpr double MaxPixelsPerInch = 160;

// Loads every picture of doc, scales it to fit the space (never above its own
// size at 96 dpi, so the text in it reads as on the screen), centres it and
// puts its alternative text under it as a caption. Returns an empty string,
// or the message naming the first picture that cannot be read or that would
// have to be printed at more than MaxPixelsPerInch to fit.
QString PlacePictures(QTextDocument& doc, const QString& sManualFolder, const QString& sShotsFolder,
                      const TPictureSpace& space);

// True for the block that holds a picture, and for its caption.
bool IsPictureBlock(const class QTextBlock& block);
bool IsCaptionBlock(const class QTextBlock& block);
