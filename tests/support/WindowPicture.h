// What a window shows on the screen, for the window tests and the log bench:
// its picture, and whether that shows text (a log drawn all black, or not
// drawn at all, does not).
#ifndef QUORRIN_TESTS_SUPPORT_WINDOWPICTURE_H
#define QUORRIN_TESTS_SUPPORT_WINDOWPICTURE_H

#include <wx/image.h>
#include <wx/window.h>

// The window's pixels as the screen has them now.
wxImage PictureOf(wxWindow* window);

// Shares, 0 to 1, of a picture's pixels.
struct PixelShares
{
    double dark = 0;  // nearly black
    double other = 0; // of another colour than the commonest one, the background
};

PixelShares SharesOf(const wxImage& picture);

// Text on a background: some pixels unlike it, and not mostly black.
bool ShowsText(const PixelShares& shares);

#endif
