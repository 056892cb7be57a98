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
    return wxEntry(arguments.Count(), arguments.Values());
}
#endif
