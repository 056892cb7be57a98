// The frame's status bar: the toolkit's own, its fields readable one by one
// by assistive technology (Accessibility.h), each change told as it is made.
#ifndef QUORRIN_APP_STATUSBAR_H
#define QUORRIN_APP_STATUSBAR_H

#include "Accessibility.h"

#include <wx/statusbr.h>

#include <memory>

class StatusBar : public wxStatusBar
{
public:
    StatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);
    ~StatusBar() override;

protected:
    void DoUpdateStatusText(int field) override;

private:
    std::unique_ptr<Accessibility> m_accessibility;
};

#endif
