#include "DefaultEditor.h"

#include "DisplayText.h"

#include <gio/gio.h>

#include <string>

wxString DefaultEditorProgram(const wxString& script)
{
    const std::string path = FileNameBytes(script);
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return {};
    wxString program;
    if (const char* type = g_file_info_get_content_type(info))
        if (GAppInfo* app = g_app_info_get_default_for_type(type, FALSE))
        {
            if (const char* executable = g_app_info_get_executable(app))
                program = FileNameText(executable);
            g_object_unref(app);
        }
    g_object_unref(info);
    return program;
}
