#include "WindowLayout.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

// What the toolkit's status bar leaves on each side of a field's text.
constexpr int kStatusTextMargin = 3;

} // namespace

void LayOutControls(wxFrame& frame, wxPanel& panel, wxWindow& log, wxTextCtrl& input)
{
    const int margin = panel.FromDIP(10);
    // The room the first size leaves right of and below the controls stays
    // theirs as the frame changes, so that the first show keeps its places.
    const wxSize client = frame.GetClientSize();
    const int right = std::max(0, client.x - panel.FromDIP(290));
    const int bottom = std::max(0, client.y - panel.FromDIP(200));
    // One line of text and the entry's frame line above and below it.
    const int fieldHeight = std::max(panel.FromDIP(20),
                                     input.GetCharHeight() + 2 * panel.FromDIP(1));

    // Small enough that the user can make the window small, large enough that
    // the field and a few lines of the log stay in view.
    log.SetMinSize(panel.FromDIP(wxSize(60, 40)));
    input.SetMinSize(wxSize(panel.FromDIP(60), fieldHeight));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(margin);
    column->Add(&log, wxSizerFlags(1).Expand());
    column->AddSpacer(margin);
    column->Add(&input, wxSizerFlags().Expand());
    column->AddSpacer(bottom);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(margin);
    row->Add(column, wxSizerFlags(1).Expand());
    row->AddSpacer(right);
    panel.SetSizer(row);

    // The first size: the controls at their first sizes must fit, and so
    // must the status bar's texts in its equal fields.
    wxSize first(margin + panel.FromDIP(280) + right,
                 margin + panel.FromDIP(160) + margin + fieldHeight + bottom);
    if (wxStatusBar* status = frame.GetStatusBar())
        for (int i = 0; i < status->GetFieldsCount(); ++i)
        {
            wxRect rect;
            if (!status->GetFieldRect(i, rect))
                continue;
            const int lack = status->GetTextExtent(status->GetStatusText(i)).x +
                             2 * status->FromDIP(kStatusTextMargin) - rect.width;
            if (lack > 0)
                first.IncTo(wxSize(client.x + (lack + 1) * status->GetFieldsCount(), 0));
        }
    if (first.x > client.x || first.y > client.y)
    {
        first.IncTo(client);
        frame.SetClientSize(first);
    }
    frame.SetMinClientSize(row->GetMinSize());
    panel.Layout();
}
