#include "WindowCommandLine.h"

#include "CommandListText.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

namespace
{

void PrintToStandardOutput(const wxString& text)
{
    wxMessageOutputStderr(stdout).Output(text);
}

} // namespace

WindowCommandLine::WindowCommandLine(int argc, wxChar** argv)
{
    static const wxCmdLineEntryDesc options[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "SCRIPT", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        wxCMD_LINE_DESC_END};
    wxCmdLineParser parser(argc, argv);
    parser.SetDesc(options);
    parser.SetLogo("Lists the CHATSTR trigger commands of Iptscrae scripts in a window.\n"
                   "Given SCRIPT, loads it at start as File > Load would.\n");
    switch (parser.Parse(false))
    {
    case -1:
        PrintToStandardOutput(parser.GetUsageString());
        m_exitStatus = 0;
        break;
    case 0:
        if (parser.Found("version"))
        {
            PrintToStandardOutput(wxString("quorrin-enumerator ") + quorrin::kVersionText + "\n" +
                                  quorrin::kLicenceNotice);
            m_exitStatus = 0;
        }
        else if (parser.GetParamCount() > 0)
            m_script = parser.GetParam(0);
        break;
    default:
        // The parser has named the fault; the usage follows it.
        parser.Usage();
        m_exitStatus = 2;
        break;
    }
}
