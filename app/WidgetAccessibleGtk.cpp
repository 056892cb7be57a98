/*
 * Makes GTK widgets answer with an accessible object of the program's choosing.
 * SetWidgetAccessible attaches a source to one widget and replaces get_accessible in that widget's
 * whole class; the replacement asks the source if the widget has one, and otherwise calls the
 * function it displaced. The other functions register, make and release the objects such a source
 * returns, and convert between screen and ATK coordinates.
 */
#include "WidgetAccessibleGtk.h"

#include <utility>
#include <vector>

namespace
{

using GetAccessibleFunction = AtkObject* (*)(GtkWidget*);

GQuark SourceQuark()
{
    static const GQuark quark = g_quark_from_static_string("quorrin-accessible-source");
    return quark;
}

// The get_accessible of each class whose slot was taken.
std::vector<std::pair<GType, GetAccessibleFunction>>& Originals()
{
    static std::vector<std::pair<GType, GetAccessibleFunction>> originals;
    return originals;
}

// Serves every widget of a hooked class, with or without a source. The search climbs from the
// widget's own type, so the nearest hooked class decides which original is called.
AtkObject* GetAccessible(GtkWidget* widget)
{
    if (auto* source = static_cast<WidgetAccessibleSource*>(
            g_object_get_qdata(G_OBJECT(widget), SourceQuark())))
        return source->Accessible();
    // A subclass made after the slot was taken inherits it.
    for (GType type = G_OBJECT_TYPE(widget); type != 0; type = g_type_parent(type))
        for (const auto& [hooked, original] : Originals())
            if (hooked == type)
                return original(widget);
    return nullptr;
}

void HookClassOf(GtkWidget* widget)
{
    GtkWidgetClass* widgetClass = GTK_WIDGET_GET_CLASS(widget);
    // Recording the replacement as its own original would make GetAccessible call itself without
    // end.
    if (widgetClass->get_accessible == GetAccessible)
        return;
    // Recorded before the slot changes: if this runs out of memory, the class is left as it was.
    Originals().emplace_back(G_OBJECT_TYPE(widget), widgetClass->get_accessible);
    widgetClass->get_accessible = GetAccessible;
}

// The origin of the coordinates of each kind, on the screen.
void Origin(GtkWidget* widget, AtkCoordType coords, int& x, int& y)
{
    x = y = 0;
    if (coords == ATK_XY_WINDOW)
    {
        if (GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget)))
            gdk_window_get_origin(window, &x, &y);
    }
    else if (coords == ATK_XY_PARENT)
    {
        AtkObject* parent = atk_object_get_parent(gtk_widget_get_accessible(widget));
        if (parent && ATK_IS_COMPONENT(parent))
            atk_component_get_extents(ATK_COMPONENT(parent), &x, &y, nullptr, nullptr,
                                      ATK_XY_SCREEN);
    }
}

} // namespace

// A null source detaches the widget but leaves its class hooked. The widget does not own the
// source, which must be detached before it is destroyed.
void SetWidgetAccessible(GtkWidget* widget, WidgetAccessibleSource* source)
{
    if (source)
        HookClassOf(widget);
    g_object_set_qdata(G_OBJECT(widget), SourceQuark(), source);
}

GType RegisterWidgetAccessibleType(const char* name, GClassInitFunc classInit, GType interfaceType,
                                   GInterfaceInitFunc interfaceInit)
{
    GTypeQuery parent;
    g_type_query(GTK_TYPE_WIDGET_ACCESSIBLE, &parent);
    const GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET_ACCESSIBLE, name, parent.class_size, classInit,
        sizeof(OwnedWidgetAccessible), nullptr, static_cast<GTypeFlags>(0));
    if (interfaceInit)
    {
        const GInterfaceInfo info = {interfaceInit, nullptr, nullptr};
        g_type_add_interface_static(type, interfaceType, &info);
    }
    return type;
}

AtkObject* NewWidgetAccessible(GType type, GtkWidget* widget, void* owner)
{
    auto* object = static_cast<AtkObject*>(g_object_new(type, "widget", widget, nullptr));
    // Set before atk_object_initialize, so that overrides reached from there find their owner.
    reinterpret_cast<OwnedWidgetAccessible*>(object)->owner = owner;
    atk_object_initialize(object, widget);
    return object;
}

// Others may still hold references, so the object is first cut off from its owner and widget, and
// only then is the program's reference dropped.
void ReleaseWidgetAccessible(AtkObject* object)
{
    reinterpret_cast<OwnedWidgetAccessible*>(object)->owner = nullptr;
    gtk_accessible_set_widget(GTK_ACCESSIBLE(object), nullptr);
    g_object_unref(object);
}

// With the window's origin at (250, 80), screen point (400, 100) becomes (150, 20) in window
// coordinates; AtkToScreen does the reverse.
void ScreenToAtk(GtkWidget* widget, AtkCoordType coords, int& x, int& y)
{
    int originX, originY;
    Origin(widget, coords, originX, originY);
    x -= originX;
    y -= originY;
}

void AtkToScreen(GtkWidget* widget, AtkCoordType coords, int& x, int& y)
{
    int originX, originY;
    Origin(widget, coords, originX, originY);
    x += originX;
    y += originY;
}
