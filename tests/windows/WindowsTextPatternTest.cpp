// The log to UI Automation, the interface Windows' screen readers review
// text through. Through UI Automation's own client calls, from a thread of
// its own as from a reader's process: the element found for the log's
// window, its name and type, and (where the system's client answers it; Wine
// 8's has no UiaGetPatternProvider) the text pattern. And the log's provider
// as UI Automation is given it: the whole text, line by line, by word, the
// caret and the selection, a found text, a range selected.
#include "GuiTest.h"
#include "LogTextPatternMsw.h"
#include "TestFiles.h"
#include "UiaText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

using Handle = void*;

// Given both to the client calls in Read and to the provider itself in LogProvider.
constexpr int kTextPattern = 10014; // UIA_TextPatternId
constexpr int kNameProperty = 30005;
constexpr int kControlType = 30003;
constexpr int kDocumentType = 50030;

// Takes over the string: it is freed here, so the caller must not use or free it again. Null gives
// an empty text, and SysFreeString accepts null.
std::wstring Taken(BSTR text)
{
    std::wstring taken(text ? text : L"", text ? ::SysStringLen(text) : 0);
    ::SysFreeString(text);
    return taken;
}

bool UnderWine()
{
    // Only Wine's ntdll.dll exports this name. The library is loaded in every process, so its
    // handle needs no LoadLibrary.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::vector<std::wstring> LogLines()
{
    std::vector<std::wstring> lines;
    lines.reserve(static_cast<std::size_t>(g_logWindow->GetLineCount()));
    for (int i = 0; i < g_logWindow->GetLineCount() - 1; ++i)
        lines.push_back(g_logWindow->GetLine(i).ToStdWstring());
    return lines;
}

void LoadAccented()
{
    // Static, so the folder outlasts the test that made it; later calls write the same file in it
    // again.
    static TempDir dir;
    Frame().LoadScript(wxString::FromUTF8(
        dir.Write("caf\xC3\xA9.ipt", "CHATSTR \"caf\xC3\xA9 au lait\" == IF LOCALMSG\n")));
}

// What a reader found through the client calls.
struct Found
{
    // Empty when no call made has failed; the tests check it before the values, so that a failure
    // is told by its name.
    std::string unanswered; // the first call that failed, and how
    std::wstring name;
    long type = -1;
    std::wstring text;
};

// Runs wholly on the reader's thread, which therefore sets up COM for itself. Each step needs the
// one before: the window's node, its name and type, then the pattern, its range and the range's
// text. The first failed answer ends the chain, and what was not reached keeps its default.
// Without pattern it stops after the type.
Found Read(HWND window, bool pattern)
{
    Found found;
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HMODULE module = ::LoadLibraryW(L"uiautomationcore.dll");
    // Looks a function up by name and casts it to the type of the pointer it fills, so one lambda
    // serves every signature. False means that the library has no such function.
    const auto call = [module](auto& to, const char* name) {
        to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(
            reinterpret_cast<void*>(::GetProcAddress(module, name)));
        return to != nullptr;
    };
    HRESULT(WINAPI * nodeFromHandle)(HWND, Handle*) = nullptr;
    HRESULT(WINAPI * getPropertyValue)(Handle, int, VARIANT*) = nullptr;
    HRESULT(WINAPI * getPatternProvider)(Handle, int, Handle*) = nullptr;
    HRESULT(WINAPI * documentRange)(Handle, Handle*) = nullptr;
    HRESULT(WINAPI * getText)(Handle, int, BSTR*) = nullptr;
    BOOL(WINAPI * release)(Handle) = nullptr;
    // Only S_OK passes; S_FALSE is noted as a failure too. E_FAIL on the name, for one, is kept as
    // "the name (80004005)".
    const auto answered = [&found](HRESULT answer, const char* what) {
        if (answer == S_OK)
            return true;
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(answer));
        found.unanswered = std::string(what) + " (" + code + ")";
        return false;
    };
    Handle node = nullptr;
    VARIANT value;
    ::VariantInit(&value);
    // The release function is looked up before a node is made, so a node that exists can always be
    // released below.
    if (!module || !call(nodeFromHandle, "UiaNodeFromHandle") ||
        !call(getPropertyValue, "UiaGetPropertyValue") || !call(release, "UiaNodeRelease"))
        found.unanswered = "the client calls";
    else if (answered(nodeFromHandle(window, &node), "UiaNodeFromHandle") &&
             answered(getPropertyValue(node, kNameProperty, &value), "the name"))
    {
        // Taken has freed the variant's string, so the variant is only set anew for the next call;
        // VariantClear would free the string twice.
        found.name = Taken(value.vt == VT_BSTR ? value.bstrVal : nullptr);
        ::VariantInit(&value);
        if (answered(getPropertyValue(node, kControlType, &value), "the control type"))
            found.type = value.vt == VT_I4 ? value.lVal : -1;
        Handle text = nullptr;
        Handle range = nullptr;
        BSTR shown = nullptr;
        // The pattern's functions are looked up only when wanted, as a system without them must
        // still give the name and type. The -1 asks for the text without a limit on its length.
        if (pattern && call(getPatternProvider, "UiaGetPatternProvider") &&
            call(documentRange, "TextPattern_get_DocumentRange") &&
            call(getText, "TextRange_GetText") &&
            answered(getPatternProvider(node, kTextPattern, &text), "the text pattern") &&
            answered(documentRange(text, &range), "the document range") &&
            answered(getText(range, -1, &shown), "its text"))
            found.text = Taken(shown);
    }
    // Released before CoUninitialize, while COM is still up on this thread.
    if (node)
        release(node);
    ::CoUninitialize();
    return found;
}

TEST(WindowsTextPattern, UiAutomationFindsTheLogAsADocumentNamedLog)
{
    LoadAccented();
    Found found;
    // Set after found is filled, so once it reads true the results are complete.
    std::atomic<bool> done{false};
    const bool pattern = !UnderWine();
    std::thread reader([&found, &done, pattern] {
        found = Read(static_cast<HWND>(g_logWindow->GetHandle()), pattern);
        done = true;
    });
    // This thread owns the window and must go on handling its messages while the reader waits for
    // answers; a plain join would block both. 3000 times 10 ms makes the 30 s of the message.
    const bool ended = YieldUntil([&done] { return done.load(); }, 3000, 10);
    // Destroying a thread neither joined nor detached ends the program, so this is settled before
    // the assertion can leave the test.
    if (ended)
        reader.join();
    else
        reader.detach();
    ASSERT_TRUE(ended) << "the reader had no answer within 30 s";
    ASSERT_EQ(found.unanswered, "");
    EXPECT_EQ(found.name, L"Log");
    EXPECT_EQ(found.type, kDocumentType);
    // Otherwise the text was never asked for and is empty.
    if (pattern)
    {
        EXPECT_EQ(found.text, LogText().ToStdWstring());
    }
}

// Holds what a call hands over, released at the end.
template <typename Interface>
struct Held
{
    Interface* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    // Lets &held stand where a call wants the address of an interface pointer. It does not release
    // what is already held, so each Held is filled once. Where the pointer's address must be cast,
    // the tests take &held.p instead.
    Interface** operator&() { return &p; }
    Interface* operator->() const { return p; }
};

std::wstring TextOf(ITextRangeProvider* range)
{
    BSTR text = nullptr;
    // An EXPECT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(range->GetText(-1, &text), S_OK);
    return Taken(text);
}

// Asks the log's provider directly, without the client calls, so these tests need none of the
// functions that Read looks up. A failed assertion in SetUp keeps the test's body from running.
class LogProvider : public testing::Test
{
protected:
    void SetUp() override
    {
        LoadAccented();
        m_pattern = LogTextPattern::Make(*g_logWindow);
        ASSERT_TRUE(m_pattern) << "no UI Automation here";
        Held<IUnknown> unknown;
        ASSERT_EQ(m_pattern->Provider()->GetPatternProvider(kTextPattern, &unknown), S_OK);
        // A provider may answer S_OK with null for a pattern it does not have, so the pointer is
        // checked apart from the result.
        ASSERT_NE(unknown.p, nullptr);
        ASSERT_EQ(
            unknown->QueryInterface(__uuidof(ITextProvider2), reinterpret_cast<void**>(&m_text.p)),
            S_OK);
    }

    // Declared before m_text, so it is destroyed after it: the text provider is released while the
    // pattern still exists.
    std::unique_ptr<LogTextPattern> m_pattern;
    Held<ITextProvider2> m_text;
};

TEST_F(LogProvider, TextLineByLineAndWordByWord)
{
    Held<ITextRangeProvider> document;
    ASSERT_EQ(m_text->get_DocumentRange(&document), S_OK);
    EXPECT_EQ(TextOf(document.p), LogText().ToStdWstring());

    Held<ITextRangeProvider> line;
    // The clone spans the whole text; expanding it to a line cuts it down to the first one.
    ASSERT_EQ(document->Clone(&line), S_OK);
    ASSERT_EQ(line->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
    std::vector<std::wstring> lines;
    // Each line is kept before the move, so the last is in the list when Move reports 0. The limit
    // of 50 ends the loop if Move never does.
    for (int moved = 1; moved == 1 && lines.size() < 50;)
    {
        lines.push_back(TextOf(line.p));
        ASSERT_EQ(line->Move(TextUnit_Line, 1, &moved), S_OK);
    }
    EXPECT_EQ(lines, LogLines());
    // And back up.
    int moved = 0;
    // The failed move left the range on the last line, so two up is the third from the end: from
    // index 7 of 8 lines to index 5.
    ASSERT_EQ(line->Move(TextUnit_Line, -2, &moved), S_OK);
    EXPECT_EQ(moved, -2);
    EXPECT_EQ(TextOf(line.p), LogLines()[LogLines().size() - 3]);

    // The first command's words, from its line's start.
    const int command = g_logWindow->GetLineCount() - 3; // the command
    g_logWindow->GotoLine(command);
    Held<ITextRangeProvider> word;
    BOOL active = FALSE;
    ASSERT_EQ(m_text->GetCaretRange(&active, &word), S_OK);
    EXPECT_EQ(TextOf(word.p), L"") << "the caret is a place";
    // The caret's range is empty; expanding it takes in the word around it, the line's first.
    ASSERT_EQ(word->ExpandToEnclosingUnit(TextUnit_Word), S_OK);
    std::vector<std::wstring> words;
    for (int i = 0; i < 4; ++i)
    {
        words.push_back(TextOf(word.p));
        ASSERT_EQ(word->Move(TextUnit_Word, 1, &moved), S_OK);
    }
    // A word carries the space after it, and the opening quote belongs to the word it touches.
    EXPECT_EQ(words,
              (std::vector<std::wstring>{L"COMMAND>> ", L"CHATSTR ", L"\"caf\u00e9 ", L"au "}));
}

TEST_F(LogProvider, CaretSelectionFindAndSelect)
{
    const int command = g_logWindow->GetLineCount() - 3; // the command
    // The selection stops before the line end, which is why a "\n" is added to compare it with the
    // whole line.
    g_logWindow->SetSelection(g_logWindow->PositionFromLine(command),
                              g_logWindow->GetLineEndPosition(command));
    SAFEARRAY* ranges = nullptr;
    ASSERT_EQ(m_text->GetSelection(&ranges), S_OK);
    LONG index = 0;
    Held<ITextRangeProvider> selected;
    // The element comes with a reference of its own, so the range survives the array's
    // destruction.
    ASSERT_EQ(::SafeArrayGetElement(ranges, &index, &selected.p), S_OK);
    ::SafeArrayDestroy(ranges);
    EXPECT_EQ(TextOf(selected.p) + L"\n", LogLines()[command]);

    Held<ITextRangeProvider> document;
    ASSERT_EQ(m_text->get_DocumentRange(&document), S_OK);
    Held<ITextRangeProvider> found;
    BSTR wanted = ::SysAllocString(L"\u00e9 AU LAIT");
    // Searches forward (FALSE) and ignoring case (TRUE), the accented letter included; the range
    // found has the log's own spelling.
    ASSERT_EQ(document->FindText(wanted, FALSE, TRUE, &found), S_OK);
    ::SysFreeString(wanted);
    ASSERT_NE(found.p, nullptr);
    EXPECT_EQ(TextOf(found.p), L"\u00e9 au lait");
    ASSERT_EQ(found->Select(), S_OK);
    EXPECT_EQ(g_logWindow->GetSelectedText(), wxString(L"\u00e9 au lait"));
    Held<ITextRangeProvider> caret;
    BOOL active = TRUE;
    ASSERT_EQ(m_text->GetCaretRange(&active, &caret), S_OK);
    // Starts at 1, so that a call leaving it alone cannot pass for 0, which means the two ends are
    // at the same place.
    int compared = 1;
    ASSERT_EQ(caret->CompareEndpoints(TextPatternRangeEndpoint_Start, found.p,
                                      TextPatternRangeEndpoint_End, &compared),
              S_OK);
    EXPECT_EQ(compared, 0) << "the caret follows the selection's end";

    // Gone with the log's pattern: every call says so.
    m_pattern.reset();
    // The range is still held here and so outlives the pattern; it must answer with an error and
    // not reach for the log.
    BSTR text = nullptr;
    EXPECT_EQ(found->GetText(-1, &text), static_cast<HRESULT>(0x80040201));
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

} // namespace
