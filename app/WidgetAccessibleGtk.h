// GTK gives each widget the accessible object its class makes; the log and
// the status bar are the toolkit's generic widget, shared by every window,
// so theirs is chosen for each widget alone. The objects are of GTK's widget
// type (parent, place, size, states, focus events) with what a subclass
// registered here adds.
#ifndef QUORRIN_APP_WIDGETACCESSIBLEGTK_H
#define QUORRIN_APP_WIDGETACCESSIBLEGTK_H

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

// Makes the accessible object of a widget on first demand, with
// MakeWidgetAccessible, and keeps it.
class WidgetAccessibleSource
{
public:
    virtual AtkObject* Accessible() = 0;

protected:
    ~WidgetAccessibleSource() = default;
};

// From now on GTK asks source for widget's object; with nullptr, the
// widget's class makes it again.
void SetWidgetAccessible(GtkWidget* widget, WidgetAccessibleSource* source);

// An instance of a type registered below: GTK's widget object, then a
// pointer to the C++ object that answers for it (null once that is gone).
struct OwnedWidgetAccessible
{
    GtkWidgetAccessible parent;
    void* owner;
};

// A subclass of GTK's widget object with room for the owner; classInit
// replaces what it changes (AtkObjectClass's functions) and keeps the
// parent's where it chains up.
GType RegisterWidgetAccessibleType(const char* name, GClassInitFunc classInit,
                                   GType interfaceType = G_TYPE_INVALID,
                                   GInterfaceInitFunc interfaceInit = nullptr);

// An object of type for widget, initialised as GTK initialises its own.
AtkObject* NewWidgetAccessible(GType type, GtkWidget* widget, void* owner);
// Unties object from its owner and its widget (assistive technology then
// sees it as defunct) and releases it.
void ReleaseWidgetAccessible(AtkObject* object);

// Screen coordinates to or from those assistive technology asked for.
void ScreenToAtk(GtkWidget* widget, AtkCoordType coords, int& x, int& y);
void AtkToScreen(GtkWidget* widget, AtkCoordType coords, int& x, int& y);

#endif
