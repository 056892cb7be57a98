/*
 * Copies a window's rectangle from the screen into an image and reduces it to two fractions, from
 * which ShowsText answers yes or no. The pixels come from the screen, not from the window, so
 * whatever covers the window is in the picture too.
 */
#include "WindowPicture.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cstddef>
#include <vector>

wxImage PictureOf(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
#ifdef __WXGTK__
    // Read from the X server each time: the toolkit's screen device context
    // on GTK 3 goes on giving the picture it took first.
    wxImage image(rect.GetSize());
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y,
                                                   rect.width, rect.height);
    // The image then stays black as constructed, so its dark share is 1 and ShowsText says no.
    if (!pixels)
        return image;
    const int channels = gdk_pixbuf_get_n_channels(pixels);
    const int stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* data = gdk_pixbuf_read_pixels(pixels);
    for (int y = 0; y < gdk_pixbuf_get_height(pixels) && y < rect.height; ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(pixels) && x < rect.width; ++x)
        {
            // Rows start stride bytes apart, which can be more than width times channels because
            // of padding; a fourth channel, alpha, is stepped over.
            const guchar* pixel = data + static_cast<std::ptrdiff_t>(y) * stride +
                                  static_cast<std::ptrdiff_t>(x) * channels;
            image.SetRGB(x, y, pixel[0], pixel[1], pixel[2]);
        }
    g_object_unref(pixels);
    return image;
#else
    wxBitmap picture(rect.GetSize());
    {
        // The inner block ends the memory context, which releases the bitmap before it is
        // converted.
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return picture.ConvertToImage();
#endif
}

PixelShares SharesOf(const wxImage& picture)
{
    const unsigned char* rgb = picture.GetData();
    const std::size_t pixels = static_cast<std::size_t>(picture.GetWidth()) * picture.GetHeight();
    PixelShares shares;
    if (pixels == 0)
        return shares;
    // Colours counted with 4 bits a channel, so that the background's shades
    // count as one.
    std::vector<std::size_t> colours(std::size_t{1} << 12);
    std::size_t dark = 0;
    for (std::size_t i = 0; i < pixels; ++i)
    {
        const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        // The sum decides: 39, 40, 40 gives 119 and is dark, 40, 40, 40 gives 120 and is not.
        dark += r + g + b < 3 * 40 ? 1 : 0;
        // The top four bits of each channel make a 12-bit index: 255, 128, 16 gives 15, 8, 1,
        // which is 3969 of 4096.
        ++colours[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    }
    const std::size_t background = *std::max_element(colours.begin(), colours.end());
    shares.dark = static_cast<double>(dark) / static_cast<double>(pixels);
    shares.other = static_cast<double>(pixels - background) / static_cast<double>(pixels);
    return shares;
}

bool ShowsText(const PixelShares& shares)
{
    return shares.dark < 0.5 && shares.other > 0.01;
}
