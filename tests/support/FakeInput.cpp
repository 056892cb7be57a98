#include "FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{

KeyCode CodeOf(Display* display, const char* key)
{
    return XKeysymToKeycode(display, XStringToKeysym(key));
}

// Runs press with modifier held, if there is one.
template <typename Press>
void WithModifier(Display* display, const char* modifier, Press press)
{
    const KeyCode held = modifier ? CodeOf(display, modifier) : 0;
    if (modifier)
        XTestFakeKeyEvent(display, held, True, CurrentTime);
    press();
    if (modifier)
        XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
}

} // namespace

Display* OpenFakeInputDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

void CloseFakeInputDisplay(Display* display)
{
    XCloseDisplay(display);
}

void FakeKeyPress(Display* display, const char* key, const char* modifier)
{
    const KeyCode code = CodeOf(display, key);
    WithModifier(display, modifier, [display, code] {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    });
}

void FakeButtonPress(Display* display, unsigned int button, const char* modifier)
{
    WithModifier(display, modifier, [display, button] {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    });
}

void FakePointerMotion(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

void FocusUnderPointer(Display* display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &buttons);
    if (child)
        XSetInputFocus(display, child, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}
