// Input made by the X server's test extension (XTest), as a user's keys and
// buttons arrive, on a display connection of the caller's: for the window's
// tests and the log bench. Keys are named as X names them ("Escape", "x",
// "Shift_L"). Each call is flushed to the server before it returns. Xlib's
// own header stays out of the callers, whose toolkits its macros would
// break.
#ifndef QUORRIN_TESTS_SUPPORT_FAKEINPUT_H
#define QUORRIN_TESTS_SUPPORT_FAKEINPUT_H

// The connection, as Xlib declares it.
typedef struct _XDisplay Display;

// The display DISPLAY names, when it has the test extension; else null.
Display* OpenFakeInputDisplay();
void CloseFakeInputDisplay(Display* display);

// Presses and lets go of key, with modifier (none when null) held around it.
void FakeKeyPress(Display* display, const char* key, const char* modifier = nullptr);

// Presses and lets go of a pointer button (4 and 5 turn the wheel up and
// down), with modifier held around it.
void FakeButtonPress(Display* display, unsigned int button, const char* modifier = nullptr);

// Moves the pointer to x, y on the screen.
void FakePointerMotion(Display* display, int x, int y);

// Gives the keyboard to the top-level window under the pointer, as a window
// manager would (there is none under Xvfb).
void FocusUnderPointer(Display* display);

#endif
