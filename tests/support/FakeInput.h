// Input made by the X server's test extension (XTest), as a user's keys and
// buttons arrive, on a display connection of its own: for the window's tests
// and the log bench. Keys are named as X names them ("Escape", "x",
// "Shift_L"). Each call is flushed to the server before it returns. Xlib's
// header stays out of the callers, whose toolkits its macros would break.
#ifndef QUORRIN_TESTS_SUPPORT_FAKEINPUT_H
#define QUORRIN_TESTS_SUPPORT_FAKEINPUT_H

class FakeInput
{
public:
    FakeInput() = default;
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // Connects to the display DISPLAY names; false when it cannot be had or
    // has no test extension. The calls below need it done.
    bool Open();

    // Presses and lets go of key, with modifier (none when null) held around it.
    void Key(const char* key, const char* modifier = nullptr);
    // Presses and lets go of a pointer button (4 and 5 turn the wheel up and
    // down), with modifier held around it.
    void Button(unsigned int button, const char* modifier = nullptr);
    // Moves the pointer to x, y on the screen.
    void MovePointer(int x, int y);
    // Gives the keyboard to the top-level window under the pointer, as a
    // window manager would (there is none under Xvfb).
    void FocusUnderPointer();

private:
    void* m_display = nullptr; // Xlib's Display
};

#endif
