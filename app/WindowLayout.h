// The main window's layout: the log above the input field on the panel, by
// sizers, so that both follow the frame's size and the desktop's font.
//
// Promises: with the desktop's default font the first show is the window's
// long-standing fixed layout (the log at (10, 10), 280 x 160, the field at
// (10, 180), 280 x 20, in device-independent pixels, in a 310 x 280 frame);
// resizing gives the log the extra width and height and the field the extra
// width, the margins kept; a font whose text needs a taller field gets one,
// and the first size grows just enough to hold it all.
#ifndef QUORRIN_APP_WINDOWLAYOUT_H
#define QUORRIN_APP_WINDOWLAYOUT_H

class wxFrame;
class wxPanel;
class wxTextCtrl;
class wxWindow;

// Call once, with the frame shown at its first size and the panel filling it.
void LayOutControls(wxFrame& frame, wxPanel& panel, wxWindow& log, wxTextCtrl& input);

#endif
