#include "CommandEnumApp.h"
#include "DisplayText.h"

#ifdef __WXMSW__
// Windows hands the toolkit the arguments as its own strings already.
wxIMPLEMENT_APP(CommandEnumApp);
#else
wxIMPLEMENT_APP_NO_MAIN(CommandEnumApp);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    ArgumentsText arguments(argc, argv);
    const int answered = CommandEnumApp::AnswerWithoutWindow(arguments.Count(), arguments.Values());
    if (answered >= 0)
        return answered;
    return wxEntry(arguments.Count(), arguments.Values());
}
#endif
