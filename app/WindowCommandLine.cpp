#include "WindowCommandLine.h"

#include "CommandLineAnswer.h"
#include "CommandListText.h"

#include <wx/cmdline.h>

#include <vector>

namespace
{

void PrintToStandardOutput(const wxString& text)
{
    ShowAnswer(text, false);
}

} // namespace

WindowCommandLine::WindowCommandLine(int argc, wxChar** argv)
{
#ifdef __WXMSW__
    // Windows' own way of asking for help; every other word that starts
    // with '/' is a path.
    std::vector<wxString> words;
    bool inOptions = true;
    for (int i = 0; i < argc; ++i)
    {
        const wxString word = argv[i];
        inOptions = inOptions && word != "--";
        words.push_back(inOptions && i > 0 && (word == "/?" || word.Lower() == "/h") ? "--help"
                                                                                     : word);
    }
    std::vector<wxChar*> pointers;
    for (wxString& word : words)
        pointers.push_back(const_cast<wxChar*>(word.wx_str()));
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();
#endif
    static const wxCmdLineEntryDesc options[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "SCRIPT", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        wxCMD_LINE_DESC_END};
    // What the parser reports goes where the answers go.
    ParserReports reports;
    wxCmdLineParser parser(argc, argv);
    parser.SetDesc(options);
    // Options start with '-' only: on Windows the toolkit takes '/' too,
    // which would make a path such as /scripts/a.ipt an unknown option.
    parser.SetSwitchChars("-");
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
