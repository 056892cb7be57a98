// The log and the status bar as Windows' screen readers read them, through
// Microsoft Active Accessibility, asked from within the program as a reader
// asks from without: each window's client object from the system.
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace
{

// A window's object as the system gives it to a screen reader.
class ClientObject
{
public:
    // The system hands over the object with a reference already counted for the caller, which the
    // destructor gives back. On failure m_object stays null and m_result keeps the reason.
    explicit ClientObject(wxWindow* window)
    {
        m_result = ::AccessibleObjectFromWindow(static_cast<HWND>(window->GetHandle()),
                                                static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                reinterpret_cast<void**>(&m_object));
    }
    ~ClientObject()
    {
        if (m_object)
            m_object->Release();
    }
    // A copy would release the one reference a second time.
    ClientObject(const ClientObject&) = delete;
    ClientObject& operator=(const ClientObject&) = delete;

    // Tests assert this before asking anything else, since the readers below use m_object without
    // checking it.
    bool Found() const { return SUCCEEDED(m_result) && m_object; }

    // CHILDID_SELF, 0, asks about the object itself; its children are numbered from 1.
    wxString Name(long child = CHILDID_SELF) const
    {
        return Text(&IAccessible::get_accName, child);
    }
    wxString Description(long child = CHILDID_SELF) const
    {
        return Text(&IAccessible::get_accDescription, child);
    }
    wxString Value(long child = CHILDID_SELF) const
    {
        return Text(&IAccessible::get_accValue, child);
    }
    long Role(long child = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, child); }
    long State(long child = CHILDID_SELF) const
    {
        return Number(&IAccessible::get_accState, child);
    }
    long Children() const
    {
        // Stays -1 if the call fails without setting it, so a failure cannot pass for an empty
        // object.
        long count = -1;
        m_object->get_accChildCount(&count);
        return count;
    }

private:
    static VARIANT Child(long child)
    {
        VARIANT id;
        ::VariantInit(&id);
        id.vt = VT_I4;
        id.lVal = child;
        return id;
    }

    // One body for the three string properties, the getter passed as a member pointer. The null
    // check is needed besides FAILED: S_FALSE counts as success and may come without a string. An
    // empty but real string gives "", not "(none)".
    wxString Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long child) const
    {
        BSTR text = nullptr;
        if (FAILED((m_object->*get)(Child(child), &text)) || !text)
            return "(none)";
        // The length is the string's own count, so a NUL inside would not cut it short.
        const wxString result(text, ::SysStringLen(text));
        ::SysFreeString(text);
        return result;
    }

    long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long child) const
    {
        VARIANT value;
        ::VariantInit(&value);
        // Only a VT_I4 answer is a number here; one of another type gives -1, as a failure does.
        if (FAILED((m_object->*get)(Child(child), &value)) || value.vt != VT_I4)
            return -1;
        return value.lVal;
    }

    IAccessible* m_object = nullptr;
    HRESULT m_result = E_FAIL;
};

TEST(WindowsAccessibility, LogIsAReadOnlyTextNamedLogWhoseValueIsItsText)
{
    TempDir dir;
    // An accented letter in the name and the text, and a control character, take the comparison of
    // value and log beyond plain ASCII.
    Frame().LoadScript(wxString::FromUTF8(
        dir.Write("caf\xC3\xA9.ipt", "CHATSTR \"caf\xC3\xA9\x01\" == IF LOCALMSG\n")));
    const ClientObject log(g_logWindow);
    ASSERT_TRUE(log.Found());
    EXPECT_EQ(log.Name(), "Log");
    EXPECT_EQ(log.Role(), ROLE_SYSTEM_TEXT);
    // The state is a set of bits, so only this one is tested and others may be set.
    EXPECT_TRUE(log.State() & STATE_SYSTEM_READONLY);
    EXPECT_EQ(log.Value(), LogText());
}

TEST(WindowsAccessibility, CaretLinesScriptLineIsTheLogsDescriptionAndTheInputIsNamed)
{
    TempDir dir;
    Frame().LoadScript(
        wxString::FromUTF8(dir.Write("lines.ipt", "\r\n\r\nCHATSTR \"a\" == IF LOCALMSG\r\n")));
    // Lines count from 0 and the command is two above the last: of 8 lines, the last is 7 and the
    // command 5.
    const int command = g_logWindow->GetLineCount() - 3;
    const ClientObject log(g_logWindow);
    ASSERT_TRUE(log.Found());
    g_logWindow->GotoLine(command);
    EXPECT_EQ(log.Description(), "line 3 of lines.ipt");
    // The same object is asked again, so the description has to follow the caret and not the
    // moment the object was got.
    g_logWindow->GotoLine(command + 1);
    EXPECT_EQ(log.Description(), "(none)") << "no description on other lines";

    const ClientObject input(g_inputControl);
    ASSERT_TRUE(input.Found());
    EXPECT_EQ(input.Name(), "Input");
    EXPECT_EQ(input.Role(), ROLE_SYSTEM_TEXT) << "the rest is Windows' own";
}

TEST(WindowsAccessibility, EachStatusFieldIsAChildNamedByItsText)
{
    TempDir dir;
    Frame().LoadScript(wxString::FromUTF8(dir.Write("two.ipt", "CHATSTR \"a\" == IF\n"
                                                               "CHATSTR \"b\" == IF LOCALMSG\n")));
    const ClientObject bar(Frame().GetStatusBar());
    ASSERT_TRUE(bar.Found());
    EXPECT_EQ(bar.Role(), ROLE_SYSTEM_STATUSBAR);
    // Asserted, so that children 1 and 2 are asked for only when they are there.
    ASSERT_EQ(bar.Children(), 2);
    EXPECT_EQ(bar.Name(1), "two.ipt");
    EXPECT_EQ(bar.Name(2), "2 commands");
    EXPECT_EQ(bar.Role(2), ROLE_SYSTEM_STATICTEXT);
}

} // namespace
