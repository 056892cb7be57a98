#include "CommandEnumApp.h"

#include "CommandEnumFrame.h"
#include "CommandLineAnswer.h"
#include "CommandListText.h"
#include "DisplayText.h"
#include "ScriptDropTarget.h"

#include <wx/panel.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{

void PrintToStandardOutput(const wxString& text)
{
    ShowAnswer(text, false);
}

} // namespace

LogWindow* g_logWindow = nullptr;
wxTextCtrl* g_inputControl = nullptr;

CommandEnumApp::CommandEnumApp() : m_commandCount(0), m_frame(nullptr) {}

CommandEnumApp::~CommandEnumApp() = default;

bool CommandEnumApp::OnInit()
{
    // The toolkit has set its own by now.
    InstallFileNameConversion();
    // The toolkit's command-line parser, through the handlers below.
    {
        ParserReports reports;
        if (!wxApp::OnInit())
            return false;
    }
    if (m_exitWithoutWindow >= 0)
        return true;

    m_frame = new CommandEnumFrame(this, "Tolvern - Quorrin Command Enumerator", wxPoint(20, 20),
                                   wxSize(310, 280));
    m_frame->Show(true);

    auto* panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxSize(315, 280),
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    g_logWindow = new LogWindow(panel, wxID_ANY, wxPoint(10, 10), wxSize(280, 160), "Log Window");
    g_inputControl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxPoint(10, 180),
                                    wxSize(280, 20), wxTE_PROCESS_ENTER, wxDefaultValidator,
                                    "input control");
    // The text controls would refuse a file dropped on them (the log takes
    // only text); they cover most of the window, so they take it for the frame.
    g_logWindow->SetDropTarget(new ScriptDropTarget(m_frame));
    g_inputControl->SetDropTarget(new ScriptDropTarget(m_frame));
    // The frame fits its only child to its client area when it is sized; it
    // was sized when shown, before the panel existed.
    m_frame->SendSizeEvent();

    *g_logWindow << "Tolvern - Quorrin Command Enumerator " << quorrin::kVersionText << "...\n";
    // Once the event loop runs, as a choice in File > Load would come.
    if (!m_scriptArgument.empty())
        CallAfter([this] {
            // Called outside the handlers that the toolkit guards.
            try
            {
                m_frame->LoadScript(m_scriptArgument);
            }
            catch (...)
            {
                ReportFailure();
            }
        });
    return true;
}

void CommandEnumApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    DescribeCommandLine(parser);
#ifdef __WXMSW__
    // Windows' own way of asking for help; every other word that starts
    // with '/' is a path.
    std::vector<wxString> words;
    bool options = true;
    for (int i = 0; i < argc; ++i)
    {
        const wxString word = argv[i];
        options = options && word != "--";
        words.push_back(options && i > 0 && (word == "/?" || word.Lower() == "/h") ? "--help"
                                                                                    : word);
    }
    std::vector<wxChar*> pointers;
    for (wxString& word : words)
        pointers.push_back(const_cast<wxChar*>(word.wx_str()));
    parser.SetCmdLine(static_cast<int>(pointers.size()), pointers.data());
#endif
}

void CommandEnumApp::DescribeCommandLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc options[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "SCRIPT", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        wxCMD_LINE_DESC_END};
    parser.SetDesc(options);
    // Options start with '-' only: on Windows the toolkit takes '/' too,
    // which would make a path such as /scripts/a.ipt an unknown option.
    parser.SetSwitchChars("-");
    parser.SetLogo("Lists the CHATSTR trigger commands of Iptscrae scripts in a window.\n"
                   "Given SCRIPT, loads it at start as File > Load would.\n");
}

int CommandEnumApp::AnswerWithoutWindow(int argc, wxChar** argv)
{
    // The toolkit has no message output of its own yet.
    ParserReports reports;
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    int status = -1;
    switch (parser.Parse(false))
    {
    case -1:
        PrintToStandardOutput(parser.GetUsageString());
        status = 0;
        break;
    case 0:
        if (parser.Found("version"))
        {
            PrintToStandardOutput(wxString("quorrin-enumerator ") + quorrin::kVersionText);
            status = 0;
        }
        break;
    default:
        // The parser has named the fault; the usage follows it.
        parser.Usage();
        status = 2;
        break;
    }
    return status;
}

bool CommandEnumApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.Found("version"))
    {
        PrintToStandardOutput(wxString("quorrin-enumerator ") + quorrin::kVersionText);
        m_exitWithoutWindow = 0;
    }
    else if (parser.GetParamCount() > 0)
        m_scriptArgument = parser.GetParam(0);
    return true;
}

bool CommandEnumApp::OnCmdLineHelp(wxCmdLineParser& parser)
{
    PrintToStandardOutput(parser.GetUsageString());
    m_exitWithoutWindow = 0;
    return true;
}

bool CommandEnumApp::OnCmdLineError(wxCmdLineParser& parser)
{
    // The parser has named the fault; the usage follows it.
    parser.Usage();
    m_exitWithoutWindow = 2;
    return true;
}

int CommandEnumApp::OnRun()
{
    return m_exitWithoutWindow >= 0 ? m_exitWithoutWindow : wxApp::OnRun();
}

bool CommandEnumApp::OnExceptionInMainLoop()
{
    ReportFailure();
    return true;
}

void CommandEnumApp::ReportFailure()
{
    std::string line = "ERROR>> Unexpected failure;\n";
    try
    {
        if (const std::exception_ptr failure = std::current_exception())
            std::rethrow_exception(failure);
    }
    catch (const std::bad_alloc&)
    {
        line = "ERROR>> Not enough memory;\n";
    }
    catch (const std::exception& failure)
    {
        try
        {
            line = std::string("ERROR>> Unexpected failure (") + failure.what() + ");\n";
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
    }
    try
    {
        if (g_logWindow)
        {
            *g_logWindow << wxString::FromUTF8(line.data(), line.size());
            return;
        }
    }
    catch (...)
    {
    }
    // Not even the log could take it.
    static_cast<void>(std::fputs(line.c_str(), stderr));
}
