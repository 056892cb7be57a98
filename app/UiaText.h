// UI Automation's text pattern as UIAutomationCore.idl declares it: what
// the cross toolchain's headers lack (its uiautomationcoreapi.h does not
// compile as C++), for the log's provider and its test.
#ifndef QUORRIN_APP_UIATEXT_H
#define QUORRIN_APP_UIATEXT_H

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

// Windows' commdlg.h makes FindText a macro; here it is a method's name.
#ifdef FindText
#undef FindText
#endif

// The units run from smallest to largest. Their numbers cross the COM boundary as plain integers,
// so a renumbered unit would still compile but be taken for another by the other side.
enum TextUnit
{
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6,
};
enum TextPatternRangeEndpoint
{
    TextPatternRangeEndpoint_Start = 0,
    TextPatternRangeEndpoint_End = 1,
};
enum SupportedTextSelection
{
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2,
};
// RangeFromPoint takes this by value, so its layout is part of the call: two doubles, 16 bytes, x
// first, in screen coordinates.
struct UiaPoint
{
    double x;
    double y;
};
using TEXTATTRIBUTEID = int;
using EVENTID = int;

// Callers reach a COM method by its place in the function table, so the order here is the
// contract. IUnknown takes slots 0 to 2, Clone is slot 3 and GetChildren slot 20; a method moved,
// added or dropped would send later calls to the wrong function. What a method hands out through a
// pointer argument is the caller's to release or free.
struct ITextRangeProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** clone) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* same) = 0;
    // Writes a negative number, zero or a positive one as this range's endpoint lies before, at or
    // after the target's. Start and End may be mixed: a range whose End compares as 0 with its own
    // Start is empty.
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                       ITextRangeProvider* target,
                                                       TextPatternRangeEndpoint targetEndpoint,
                                                       int* compared) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                    BOOL backward, ITextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               ITextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                        VARIANT* value) = 0;
    // One flat array with four doubles for each rectangle (left, top, width, height), so text over
    // two lines gives eight.
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                                         TextUnit unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                        TextPatternRangeEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) = 0;
};

struct ITextProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                     ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point,
                                                     ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_SupportedTextSelection(SupportedTextSelection* supported) = 0;
};

// Its own methods follow the six of ITextProvider, in slots 9 and 10, so a pointer to it also
// serves as an ITextProvider.
struct ITextProvider2 : public ITextProvider
{
    virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotation,
                                                          ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* active, ITextRangeProvider** range) = 0;
};

// Ties each interface to its id, so that __uuidof works on it. A wrong digit still compiles, but
// QueryInterface would then no longer match the id clients ask for.
__CRT_UUID_DECL(ITextRangeProvider, 0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58,
                0x2f, 0x63)
__CRT_UUID_DECL(ITextProvider, 0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c,
                0xf2)
__CRT_UUID_DECL(ITextProvider2, 0x0dc5e6ed, 0x3e16, 0x4bf1, 0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b,
                0xc1, 0x95)

#endif
