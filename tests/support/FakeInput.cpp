/*
 * Sends key, button and motion events through XTest over a connection that Open makes and the
 * destructor closes. Key and Button pass their press and release to WithModifier, which brackets
 * them with the modifier and syncs; the pointer and focus methods sync for themselves.
 */
#include "FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

KeyCode CodeOf(Display* display, const char* key)
{
    // A keycode stands for a key, not a character, so the shift state has to come from the
    // modifier.
    return XKeysymToKeycode(display, XStringToKeysym(key));
}

// Runs press with modifier held, if there is one.
template <typename Press>
void WithModifier(Display* display, const char* modifier, Press press)
{
    const KeyCode held = modifier ? CodeOf(display, modifier) : 0;
    if (modifier)
        XTestFakeKeyEvent(display, held, True, CurrentTime);
    // With "x" and "Shift_L" the server sees Shift down, x down, x up, Shift up.
    press();
    if (modifier)
        XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
}

} // namespace

FakeInput::~FakeInput()
{
    if (m_display)
        XCloseDisplay(AsDisplay(m_display));
}

bool FakeInput::Open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        // m_display is not set yet, so the destructor would not close this connection.
        XCloseDisplay(display);
        return false;
    }
    m_display = display;
    return true;
}

void FakeInput::Key(const char* key, const char* modifier)
{
    Display* display = AsDisplay(m_display);
    const KeyCode code = CodeOf(display, key);
    WithModifier(display, modifier, [display, code] {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    });
}

void FakeInput::Button(unsigned int button, const char* modifier)
{
    Display* display = AsDisplay(m_display);
    WithModifier(display, modifier, [display, button] {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    });
}

void FakeInput::MovePointer(int x, int y)
{
    Display* display = AsDisplay(m_display);
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

void FakeInput::FocusUnderPointer()
{
    Display* display = AsDisplay(m_display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &buttons);
    // child is zero when the pointer is over the bare root window; the focus then stays where it
    // was.
    if (child)
        XSetInputFocus(display, child, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}
