// The frame's menu commands and the load they share with a drop.
#include "ChosenPath.h"
#include "CommandEnumApp.h"
#include "CommandEnumFrame.h"
#include "DialogWildcard.h"
#include "DisplayText.h"

#include "LoadInProgress.h"
#include "LogFind.h"
#include "ScriptWatcher.h"

#include "CommandListText.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(CommandEnumFrame, wxFrame)
    EVT_MENU(ID_SaveCommands, CommandEnumFrame::OnSaveCommands)
    EVT_MENU(ID_LoadScript, CommandEnumFrame::OnLoadScript)
    EVT_MENU(ID_Quit, CommandEnumFrame::OnQuit)
    EVT_MENU(ID_About, CommandEnumFrame::OnAbout)
    EVT_MENU(ID_ListAgain, CommandEnumFrame::OnListAgain)
    EVT_MENU_RANGE(ID_Find, ID_FindPrevious, CommandEnumFrame::OnFind)
    EVT_CLOSE(CommandEnumFrame::OnClose)
wxEND_EVENT_TABLE()

void CommandEnumFrame::LoadScript(const wxString& path)
{
    wxBusyCursor busy;
    // The window answers input during a load; their dialogs would not wait.
    EnableLoadAndSave(false);
    int loaded = 0;
    try
    {
        loaded = m_app->ParseScript(path);
    }
    catch (...)
    {
        EnableLoadAndSave(true);
        throw;
    }
    EnableLoadAndSave(true);
    if (!loaded)
        return;
    const ScanState& state = m_app->GetState();
    SetStatusText(FileNameShown(state.GetFileName()), 0);
    SetStatusText(wxString::Format("%d commands", state.GetCommandCount()), 1);
    m_watcher->Watch(path);
}

void CommandEnumFrame::EnableLoadAndSave(bool enable)
{
    m_fileMenu->Enable(ID_LoadScript, enable);
    m_fileMenu->Enable(ID_SaveCommands, enable);
}

void CommandEnumFrame::OnLoadScript(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Select your quorrin", wxEmptyString, "quorrin.ipt",
                        DialogWildcard("Iptscrae files (*.ipt)|*.ipt|Text files (*.txt)|*.txt"),
                        wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The dialog leaves the working folder alone: only the full path names
    // the chosen file.
    LoadScript(ChosenPath(dialog));
}

void CommandEnumFrame::OnSaveCommands(wxCommandEvent&)
{
    // GTK asks before replacing an existing file; the user's own script is
    // among those the dialog offers.
    wxFileDialog dialog(this, "Save command list", wxEmptyString, "quorrin_commands.txt",
                        DialogWildcard("Text files (*.txt)|*.txt"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor busy;
    m_app->SaveCommandList(ChosenPath(dialog));
}

void CommandEnumFrame::OnAbout(wxCommandEvent&)
{
    const wxString message = wxString("Quorrin Command Enumerator\nversion ") +
                             quorrin::kVersionText + "\n(c) 2001 Tolvern";
    wxMessageBox(message, "About Quorrin Command Enumerator", wxOK | wxICON_INFORMATION, this);
}

void CommandEnumFrame::OnQuit(wxCommandEvent&)
{
    Close(true);
}

void CommandEnumFrame::OnListAgain(wxCommandEvent&)
{
    m_watcher->ListAgain();
}

void CommandEnumFrame::OnFind(wxCommandEvent& event)
{
    if (event.GetId() == ID_Find)
        GetLogFind().Ask();
    else
        GetLogFind().Next(event.GetId() == ID_FindNext);
}

void CommandEnumFrame::OnClose(wxCloseEvent& event)
{
    // A load still writes to the log; the window goes as soon as it stops.
    if (LoadInProgress::Running())
    {
        LoadInProgress::CloseWhenDone(!event.CanVeto());
        return;
    }
    event.Skip();
}
