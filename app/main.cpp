#include "CommandEnumApp.h"

wxIMPLEMENT_APP(CommandEnumApp);
