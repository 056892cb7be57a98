// The status bar to GTK's accessibility toolkit: a status bar whose
// children are its fields, each a label named by its text (the text also
// through AtkText) and placed where the field is drawn. A field's new text
// is told as a change of its name.
#include "Accessibility.h"
#include "WidgetAccessibleGtk.h"

#include <wx/statusbr.h>

#include <string>
#include <vector>

namespace
{

class StatusBarAccessibleGtk;

GType StatusBarType();
GType FieldType();

// The instance GObject allocates for one field. The AtkObject has to come first, so that a pointer
// to either is a pointer to both. GObject zeroes the memory and runs no C++ constructor, so owner
// is null until Field() sets it.
struct FieldObject
{
    AtkObject parent;
    // Null once the status bar is gone. A screen reader may hold its reference longer than that,
    // so every callback below checks owner before using it.
    StatusBarAccessibleGtk* owner;
    int field;
};

// Also takes an AtkComponent or AtkText pointer: in GObject an interface pointer is the address of
// the instance itself.
FieldObject* AsField(gpointer object)
{
    return static_cast<FieldObject*>(object);
}

StatusBarAccessibleGtk* BarOwner(gpointer object)
{
    // The owner was stored as a void pointer made from StatusBarAccessibleGtk*, so it must be cast
    // back to exactly that type. The class has two bases, and going through one of them could give
    // a different address.
    return static_cast<StatusBarAccessibleGtk*>(static_cast<OwnedWidgetAccessible*>(object)->owner);
}

// Makes its ATK objects only when they are asked for, and keeps one reference to each until it is
// destroyed.
class StatusBarAccessibleGtk final : public Accessibility, public WidgetAccessibleSource
{
public:
    explicit StatusBarAccessibleGtk(wxStatusBar& bar) : m_bar(bar), m_widget(bar.m_widget)
    {
        SetWidgetAccessible(m_widget, this);
    }

    ~StatusBarAccessibleGtk() override
    {
        // Detached first, so that GTK stops asking this object for an accessible while it is being
        // taken apart.
        SetWidgetAccessible(m_widget, nullptr);
        for (AtkObject* field : m_fields)
        {
            // Cleared before the notification, so that a listener that answers it by querying the
            // field already finds it defunct and without text.
            AsField(field)->owner = nullptr;
            atk_object_notify_state_change(field, ATK_STATE_DEFUNCT, TRUE);
            g_object_unref(field);
        }
        if (m_object)
            ReleaseWidgetAccessible(m_object);
    }

    // Makes the bar's object on the first call and returns the same one afterwards. The caller
    // gets no reference of its own.
    AtkObject* Accessible() override
    {
        if (!m_object)
        {
            m_object = NewWidgetAccessible(StatusBarType(), m_widget, this);
            atk_object_set_role(m_object, ATK_ROLE_STATUSBAR);
        }
        return m_object;
    }

    int FieldCount() const { return m_bar.GetFieldsCount(); }

    // Returns the field's object, or null for a number outside the bar. Objects are made in order
    // up to the one asked for, so that the index in m_fields is the field number: asking for field
    // 2 first makes 0, 1 and 2. The reference stays with m_fields.
    AtkObject* Field(int field)
    {
        if (field < 0 || field >= FieldCount())
            return nullptr;
        while (static_cast<int>(m_fields.size()) <= field)
        {
            auto* object = static_cast<AtkObject*>(g_object_new(FieldType(), nullptr));
            AsField(object)->owner = this;
            AsField(object)->field = static_cast<int>(m_fields.size());
            atk_object_set_role(object, ATK_ROLE_LABEL);
            atk_object_set_parent(object, Accessible());
            m_fields.push_back(object);
            // Name() looks the object up in m_fields, so this has to follow the push_back.
            Name(static_cast<int>(m_fields.size()) - 1);
        }
        return m_fields[static_cast<std::size_t>(field)];
    }

    void FieldChanged(int field) override
    {
        // A field without an object has no reader to tell; Field() gives it the text current at
        // the time it is made.
        if (field >= 0 && field < static_cast<int>(m_fields.size()))
            Name(field);
    }

    std::string Text(int field) const { return m_bar.GetStatusText(field).utf8_string(); }

    void Extents(int field, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) const
    {
        wxRect rect;
        m_bar.GetFieldRect(field, rect);
        // A field's parent is the bar.
        const wxPoint screen = m_bar.ClientToScreen(rect.GetTopLeft());
        // With the field at x 100 in the bar, the bar at screen x 300 and the window at 250, the
        // answer is 100 for the parent, 400 for the screen and 150 for the window.
        int left = coords == ATK_XY_PARENT ? rect.x : screen.x;
        int top = coords == ATK_XY_PARENT ? rect.y : screen.y;
        if (coords != ATK_XY_PARENT)
            ScreenToAtk(m_widget, coords, left, top);
        *x = left;
        *y = top;
        *width = rect.width;
        *height = rect.height;
    }

    bool Shown() const { return m_bar.IsShownOnScreen(); }

private:
    // Setting the name is also what tells listeners, as ATK sends the property change itself. The
    // field's object must already exist.
    void Name(int field)
    {
        atk_object_set_name(m_fields[static_cast<std::size_t>(field)], Text(field).c_str());
    }

    wxStatusBar& m_bar;
    GtkWidget* const m_widget;
    AtkObject* m_object = nullptr;
    // Indexed by field number, with one reference held to each.
    std::vector<AtkObject*> m_fields;
};

gint BarChildren(AtkObject* object)
{
    StatusBarAccessibleGtk* owner = BarOwner(object);
    return owner ? owner->FieldCount() : 0;
}

AtkObject* BarChild(AtkObject* object, gint index)
{
    StatusBarAccessibleGtk* owner = BarOwner(object);
    AtkObject* field = owner ? owner->Field(index) : nullptr;
    // ref_child hands its caller a reference to release, so one is added to the one m_fields
    // keeps.
    return field ? ATK_OBJECT(g_object_ref(field)) : nullptr;
}

void StatusBarClassInit(gpointer classData, gpointer)
{
    AtkObjectClass* objectClass = ATK_OBJECT_CLASS(classData);
    objectClass->get_n_children = BarChildren;
    objectClass->ref_child = BarChild;
}

GType StatusBarType()
{
    // A GObject type name can be registered only once in a process; the static keeps later calls
    // from trying again.
    static const GType type = RegisterWidgetAccessibleType("QuorrinStatusBar", StatusBarClassInit);
    return type;
}

// The fields.

gint FieldIndex(AtkObject* object)
{
    return AsField(object)->owner ? AsField(object)->field : -1;
}

// Builds a new set, which the caller then owns. VISIBLE is given as long as the bar exists,
// SHOWING only while the bar is really on screen.
AtkStateSet* FieldStates(AtkObject* object)
{
    AtkStateSet* states = atk_state_set_new();
    StatusBarAccessibleGtk* owner = AsField(object)->owner;
    if (!owner)
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    else
    {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        if (owner->Shown())
            atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    return states;
}

void FieldClassInit(gpointer classData, gpointer)
{
    AtkObjectClass* objectClass = ATK_OBJECT_CLASS(classData);
    objectClass->get_index_in_parent = FieldIndex;
    objectClass->ref_state_set = FieldStates;
}

void FieldExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                  AtkCoordType coords)
{
    FieldObject* field = AsField(component);
    if (field->owner)
        field->owner->Extents(field->field, x, y, width, height, coords);
    else
        *x = *y = *width = *height = 0;
}

void FieldComponentInit(gpointer interfaceData, gpointer)
{
    static_cast<AtkComponentIface*>(interfaceData)->get_extents = FieldExtents;
}

// Start and end count characters, not bytes, and a negative end means the end of the text. In "né
// 5", 4 characters in 5 bytes, the range 1 to 2 gives "é", bytes 1 and 2. The caller frees the
// result.
gchar* FieldText(AtkText* text, gint start, gint end)
{
    FieldObject* field = AsField(text);
    if (!field->owner)
        return g_strdup("");
    const std::string utf8 = field->owner->Text(field->field);
    const glong characters = g_utf8_strlen(utf8.data(), -1);
    if (end < 0 || end > characters)
        end = static_cast<gint>(characters);
    // Done after end is settled, so that end - start is never negative; a negative offset would
    // walk back through the string. Start 4 with end 3 gives an empty text.
    start = CLAMP(start, 0, end);
    const gchar* from = g_utf8_offset_to_pointer(utf8.data(), start);
    return g_strndup(from, static_cast<gsize>(g_utf8_offset_to_pointer(from, end - start) - from));
}

gint FieldCharacters(AtkText* text)
{
    FieldObject* field = AsField(text);
    return field->owner
               ? static_cast<gint>(g_utf8_strlen(field->owner->Text(field->field).c_str(), -1))
               : 0;
}

// A field is read-only text without a caret, which ATK expresses as -1.
gint NoCaret(AtkText*)
{
    return -1;
}

void FieldTextInit(gpointer interfaceData, gpointer)
{
    auto* text = static_cast<AtkTextIface*>(interfaceData);
    text->get_text = FieldText;
    text->get_character_count = FieldCharacters;
    text->get_caret_offset = NoCaret;
}

GType FieldType()
{
    // The field adds nothing to its parent's class structure, so the class size is asked of ATK,
    // while the instance size is that of FieldObject. Both interfaces are added before the type is
    // returned, and so before any object of it exists.
    static const GType type = [] {
        GTypeQuery parent;
        g_type_query(ATK_TYPE_OBJECT, &parent);
        const GType field = g_type_register_static_simple(
            ATK_TYPE_OBJECT, "QuorrinStatusField", parent.class_size, FieldClassInit,
            sizeof(FieldObject), nullptr, static_cast<GTypeFlags>(0));
        const GInterfaceInfo component = {FieldComponentInit, nullptr, nullptr};
        g_type_add_interface_static(field, ATK_TYPE_COMPONENT, &component);
        const GInterfaceInfo text = {FieldTextInit, nullptr, nullptr};
        g_type_add_interface_static(field, ATK_TYPE_TEXT, &text);
        return field;
    }();
    return type;
}

} // namespace

std::unique_ptr<Accessibility> MakeStatusBarAccessible(wxStatusBar& bar)
{
    return std::make_unique<StatusBarAccessibleGtk>(bar);
}
